"""The layer check on a small tree of two layers: each kind of breach is found, a clean
tree passes."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_layers.py")
sys.path.insert(0, str(CHECK.parent))
import check_layers  # noqa: E402

# The libraries and folders the check's own rules name, so that the tree's rules are live.
NAMED = sorted(set().union(*check_layers.BACKEND_HEADERS.values()) | check_layers.TORQCTL_FORBIDDEN
               | set(check_layers.GENERATED_HEADERS.values()) | set(check_layers.GENERATED_FOLDERS.values())
               | set(check_layers.TEST_STAND_INS) | set(check_layers.TEST_STAND_INS.values()))
RULE_TARGETS = "".join(f"add_library({name} INTERFACE)\n" for name in NAMED)

CLEAN = {
    "CMakeLists.txt": "add_subdirectory(low)\nadd_subdirectory(high)\n" + RULE_TARGETS,
    "assets/README.md": "",
    "low/CMakeLists.txt": "torq_layer(torq_low .)\n",
    "low/low.h": "#pragma once\nnamespace torq {\nclass Low {\n public:\n  int value = 0;\n};\n}\n",
    "low/low.cpp": '#include "low/low.h"\n',
    "high/CMakeLists.txt": "torq_layer(torq_high . PUBLIC torq_low)\n",
    "high/high.h": '#pragma once\n#include "low/low.h"\nnamespace torq {\nclass High {\n public:\n  Low low;\n};\n}\n',
    "high/high.cpp": '#include "high/high.h"\n',
    # Each layer's tests: the low layer's stand on a fixture of its own layer.
    "tests/CMakeLists.txt": "set(torq_test_links_low torq_low)\nset(torq_test_links_high torq_high)\n",
    "tests/support/low_fixture.h": '#pragma once\n#include "low/low.h"\n',
    "tests/low/low_test.cpp": '#include "tests/support/low_fixture.h"\n',
    "tests/high/high_test.cpp": '#include "high/high.h"\n#include "tests/support/low_fixture.h"\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return result.returncode, result.stdout


class CheckLayersTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        self.assertEqual(run(CLEAN), (0, ""))

    def test_each_breach_is_reported(self):
        cases = [
            ("upward include", {"low/low.cpp": '#include "high/high.h"\n'},
             'torq_low does not link torq_high, so it may not include "high/high.h"'),
            ("angle-bracket project include", {"high/high.cpp": "#include <high/high.h>\n"},
             'a project header is included with quotes: "high/high.h"'),
            ("forward declaration", {"low/low.cpp": '#include "low/low.h"\nnamespace torq {\nclass High;\n}\n'},
             "High is declared here but defined in torq_high, which torq_low does not link"),
            ("folder cycle", {"low/CMakeLists.txt": "torq_layer(torq_low . PUBLIC torq_high)\n",
                              "low/low.cpp": '#include "high/high.h"\n'},
             "the folders high, low include one another"),
            ("file outside every library", {"loose/loose.cpp": "int x;\n"},
             "loose/loose.cpp: belongs to no library of the build"),
            ("backend header", {"high/high.cpp": "#include <SDL.h>\n"}, "may include <SDL.h>"),
            ("dead layer folder", {"CMakeLists.txt": RULE_TARGETS + "torq_layer(torq_gone gone)\n"},
             "layer torq_gone names missing folder 'gone'"),
            ("test including a higher layer", {"tests/low/low_test.cpp": '#include "high/high.h"\n'},
             'tests/low tests torq_low, which does not link torq_high, so it may not include "high/high.h"'),
            ("test including a higher layer through a test header",
             {"tests/support/low_fixture.h": '#pragma once\n#include "high/high.h"\n'},
             'may not include "high/high.h" (through tests/support/low_fixture.h)'),
            ("test linking a higher layer",
             {"tests/CMakeLists.txt": "set(torq_test_links_low torq_low torq_high)\nset(torq_test_links_high torq_high)\n"},
             "torq_test_links_low links torq_high: tests/low tests torq_low, which does not link it"),
            ("test folder of no layer", {"tests/loose/loose_test.cpp": "int x;\n"},
             "tests/loose: no library of the build lives in loose"),
            ("rule naming a library the build lacks", {"CMakeLists.txt": "add_subdirectory(low)\n"},
             "check_layers.py names torq_http_curl, which the build does not define"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                status, output = run({**CLEAN, **change})
                self.assertEqual(status, 1, output)
                self.assertIn(message, output)


if __name__ == "__main__":
    unittest.main()
