"""The combo database compiler: what it refuses (with file and line) and what it writes."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "combodb"))
import combodb  # noqa: E402

GOOD_SEQUENCE = '''
[[sequence]]
id = 0x0101
name = "Dash"
note = "Forward twice."
mask = 0xF7FF
steps = [[2, "right"], [2, ""], [2, "right A"]]
'''


def game(body: str, title: str = "A Game", note: str = "Its note.") -> str:
    return f'title = "{title}"\nnote = "{note}"\n' + body


def sequence(**fields) -> str:
    values = {"id": "0x0102", "name": '"Jump"', "note": '"Up."', "mask": "0xF7FF",
              "steps": '[[3, "up"], [3, ""], [3, "A"]]'}
    values.update(fields)
    return "\n[[sequence]]\n" + "".join(f"{key} = {value}\n" for key, value in values.items())


class CompilerTest(unittest.TestCase):
    def compile(self, *sources: str):
        folder = tempfile.mkdtemp()
        paths = []
        for number, text in enumerate(sources):
            path = os.path.join(folder, f"{number:02}.toml")
            with open(path, "w") as out:
                out.write(text)
            paths.append(path)
        database, result = combodb.compile_database(paths)
        return database, result.errors, paths

    def test_refusals_name_file_and_line(self):
        # (what, source, line of the mistake, part of the message)
        cases = [
            ("id zero", game(sequence(id="0")), 5, "not 0x0001 to 0xFFFE"),
            ("id 0xFFFF", game(sequence(id="0xFFFF")), 5, "not 0x0001 to 0xFFFE"),
            ("id above 16 bits", game(sequence(id="0x10001")), 5, "not 0x0001 to 0xFFFE"),
            ("id repeated", game(GOOD_SEQUENCE + sequence(id="0x0101")), 12, "already used at"),
            ("title too long", game("", title="T" * 39), 1, "at most 38"),
            ("game note too long", game("", note="n" * 163), 2, "at most 162"),
            ("name too long", game(sequence(name='"' + "N" * 50 + '"')), 6, "at most 49"),
            ("note too long", game(sequence(note='"' + "n" * 263 + '"')), 7, "at most 262"),
            ("non-ASCII name", game(sequence(name='"Caf\u00e9"')), 6, "printable ASCII"),
            ("zero duration", game(sequence(steps='[\n  [3, "up"],\n  [0, "A"],\n  [3, ""],\n]')), 11,
             "duration 0"),
            ("button outside mask", game(sequence(mask="0xC000", steps='[[3, "X"], [3, "A"], [3, ""]]')), 9,
             "outside the mask"),
            ("bit 11 in a narrow mask", game(sequence(mask="0x0800")), 8, "bit 11"),
            ("unknown button", game(sequence(steps='[[3, "Z"], [3, ""], [3, ""]]')), 9, "unknown button"),
            ("trigger with narrow mask", game(sequence(steps='[[3, "A", 0, 255], [3, ""], [3, ""]]')), 9,
             "a step is"),
            ("body too short", game(sequence(steps='[[3, "up"], [3, ""]]')), 9, "12 bytes"),
            ("body too long", game(sequence(steps="[" + '[1, "A"], ' * 317 + "]")), 9, "957 bytes"),
            ("unknown key", game(sequence(colour='"red"')), 10, "unknown key"),
            ("not TOML", "title = \n", 1, ""),
        ]
        for what, source, line, message in cases:
            with self.subTest(what):
                database, errors, paths = self.compile(source)
                self.assertIsNone(database)
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith(f"{paths[0]}:{line}: "), errors[0])
                self.assertIn(message, errors[0])

    def test_edges_that_are_allowed(self):
        cases = [
            ("id 1 and 0xFFFE", game(sequence(id="1") + sequence(id="0xFFFE"))),
            ("longest texts", game(sequence(name='"' + "N" * 49 + '"', note='"' + "n" * 262 + '"'),
                                   title="T" * 38, note="n" * 162)),
            ("empty sequence note", game(sequence(note='""'))),
            ("a game without sequences", game("")),
            ("bit 11 in the full mask", game(sequence(mask="0xFFFF", steps='[[3, "A", 0, 255], [3, ""]]'))),
            ("longest body", game(sequence(steps="[" + '[1, "A"], ' * 316 + "]"))),
        ]
        for what, source in cases:
            with self.subTest(what):
                database, errors, _ = self.compile(source)
                self.assertEqual(errors, [])
                self.assertIsNotNone(database)

    def test_repeated_id_across_files_names_the_first(self):
        _, errors, paths = self.compile(game(GOOD_SEQUENCE), game(GOOD_SEQUENCE))
        self.assertEqual(errors, [f"{paths[1]}:5: id 0x0101 is already used at {paths[0]}:5"])

    def test_more_than_500_list_items_are_refused(self):
        # Five games of 99 sequences fill the list exactly; one more game is one item too many.
        sources = [game("".join(sequence(id=str(g * 100 + s + 1)) for s in range(99))) for g in range(5)]
        self.assertEqual(self.compile(*sources)[1], [])
        _, errors, _ = self.compile(*sources, game(""))
        self.assertEqual(len(errors), 1)
        self.assertIn("501 list items", errors[0])

    def test_stored_bytes(self):
        source = game(GOOD_SEQUENCE + sequence(id="0x0102", note='""', mask="0xFFFF",
                                               steps='[[4, "LB X", 17, 255], [2, ""]]'))
        database, errors, _ = self.compile(source)
        self.assertEqual(errors, [])
        body_a = struct.pack("<IH", 3, 0xF7FF) + bytes([2, 0x08, 0x00, 2, 0, 0, 2, 0x08, 0x10])
        body_b = struct.pack("<IH", 2, 0xFFFF) + bytes([4, 0x00, 0x41, 17, 255, 0, 2, 0, 0, 0, 0, 0])
        expected = (b"BTMB" + struct.pack("<I", 1) + b"GAMEA Game\0Its note.\0DATA" + struct.pack("<I", 2) +
                    struct.pack("<I", 0x0101) + b"Dash\0Forward twice.\0" + struct.pack("<I", len(body_a)) + body_a +
                    struct.pack("<I", 0x0102) + b"Jump\0\0" + struct.pack("<I", len(body_b)) + body_b)
        self.assertEqual(database, expected)


if __name__ == "__main__":
    unittest.main()
