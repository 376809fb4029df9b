"""torqctl's JSON contract: every command's --json output, errors included, is one object
that carries "schema": 1 and passes docs/torqctl.schema.json, and an error object's exit
code is the process's.

Usage: json_contract_test.py TORQCTL SCHEMA
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

import jsonschema

TORQCTL = SCHEMA = ""


class JsonContract(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="torqctl-json-")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.dir.name, XDG_STATE_HOME=self.dir.name + "/state")
        with open(SCHEMA) as schema:
            self.validator = jsonschema.Draft202012Validator(json.load(schema))

    def tearDown(self):
        self.dir.cleanup()

    def run_tool(self, arguments, virtual=True, stdin=subprocess.DEVNULL):
        command = [TORQCTL] + (["--virtual", "D"] if virtual else []) + arguments
        return subprocess.run(command, cwd=self.dir.name, env=self.env, stdin=stdin, capture_output=True, timeout=120)

    def check(self, arguments, exit_code=0, virtual=True):
        """Runs torqctl with --json and checks its one object against the schema."""
        result = self.run_tool(arguments + ["--json"], virtual)
        where = " ".join(arguments)
        self.assertEqual(result.returncode, exit_code, f"{where}: {result.stderr.decode()}")
        document = json.loads(result.stdout)
        self.assertEqual(document.get("schema"), 1, where)
        errors = sorted(self.validator.iter_errors(document), key=lambda error: error.path)
        self.assertEqual([], [f"{list(error.path)}: {error.message}" for error in errors], where)
        if "error" in document:
            self.assertEqual(document["error"]["exit"], exit_code, where)
        return document

    def test_every_command_and_error_passes_the_schema(self):
        self.check(["features"])
        self.check(["combos"])
        self.check(["list"])
        info = self.check(["info"])
        self.assertEqual(info["firmware"]["reported"], {"value": 0x0233, "text": "2.33"})
        self.check(["firmware", "status"])
        self.check(["firmware", "update", "--yes"])
        self.check(["get"])
        self.check(["get", "4"])
        self.check(["get", "3", "rate"])
        self.check(["get", "2", "remap"])
        self.check(["set", "2", "feature=rapid-fire", "mode=f1-toggle", "rate=6", "buttons=RT,A", "--dry-run"])
        written = self.check(["set", "2", "feature=rapid-fire", "mode=f1-toggle", "colour=5", "rate=6", "buttons=RT,A"])
        self.assertEqual(written["write"]["kind"], "full")
        self.check(["set", "2", "mode=always"])
        self.check(["set", "1", "left-x=50", "right-y=150"])
        self.check(["set", "4", "feature=button-remapping", "remap.A=B", "remap.B=none"])
        self.check(["backup", "a.profile"])
        self.check(["restore", "a.profile", "--yes"])
        self.check(["restore", "--previous", "--yes"])
        self.check(["reset", "--yes"])
        self.check(["profile", "show", "a.profile"], virtual=False)
        self.check(["profile", "export", "a.profile"], virtual=False)
        self.check(["profile", "export", "a.profile", "--format", "json", "-o", "a.json"], virtual=False)
        self.check(["profile", "export", "a.profile", "--format", "json"], virtual=False)
        self.check(["profile", "import", "a.json", "-o", "b.profile"], virtual=False)
        self.check(["profile", "show", "a.json"], virtual=False)
        self.check(["diff", "a.profile", "a.json"], virtual=False)
        self.check(["diff", "a.profile"], exit_code=1)

        # Errors: one object each, with the process's exit code.
        self.check(["set", "2", "rate=9"], exit_code=2)
        self.check(["set", "3", "feature=custom-image"])
        self.check(["set", "1", "feature=custom-image"], exit_code=2)
        self.check(["frobnicate"], exit_code=2)
        self.check(["restore", "a.profile"], exit_code=2)
        self.check(["profile", "show", "missing.profile"], exit_code=1, virtual=False)
        self.check(["info"], exit_code=3, virtual=False)

    def test_the_text_profile_passes_the_schema_too(self):
        self.assertEqual(self.run_tool(["backup", "a.profile"]).returncode, 0)
        result = self.run_tool(["profile", "export", "a.profile", "--format", "json"], virtual=False)
        document = json.loads(result.stdout)
        self.assertEqual(document["format"], 1)
        self.assertEqual([], [error.message for error in self.validator.iter_errors(document)])


if __name__ == "__main__":
    TORQCTL, SCHEMA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
