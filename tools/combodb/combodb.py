#!/usr/bin/env python3
"""Compiles the combo sources (one TOML file per game) into the stored combo database.

    combodb.py --output DATABASE FILE.toml...

Games are stored in the order the files are given. Every mistake found is printed as
"file:line: message" on standard error, and then nothing is written and the exit code is 1.
combos/data/README.md describes the source files and the stored bytes.
"""

from __future__ import annotations

import argparse
import os
import re
import struct
import sys
import tempfile
import tomllib
from dataclasses import dataclass, field

MAX_TITLE = 38
MAX_GAME_NOTE = 162
MAX_NAME = 49
MAX_SEQUENCE_NOTE = 262
MIN_BODY = 15
MAX_BODY = 954
# The combo list holds 500 items, one per game and one per sequence; anything past that could
# never be chosen.
MAX_LIST_ITEMS = 500

FULL_MASK = 0xFFFF
UNUSED_BIT = 0x0800

BUTTONS = {
    "up": 0x0001,
    "down": 0x0002,
    "left": 0x0004,
    "right": 0x0008,
    "start": 0x0010,
    "back": 0x0020,
    "ls": 0x0040,
    "rs": 0x0080,
    "lb": 0x0100,
    "rb": 0x0200,
    "guide": 0x0400,
    "a": 0x1000,
    "b": 0x2000,
    "x": 0x4000,
    "y": 0x8000,
}

GAME_KEYS = {"title", "note", "sequence"}
SEQUENCE_KEYS = {"id", "name", "note", "mask", "steps"}


class SourceLines:
    """Finds the line of a key or a step in a source file, for messages. tomllib gives values
    without positions, so this looks the positions up in the text it parsed."""

    HEADER = re.compile(r"^\s*\[\[\s*sequence\s*\]\]")

    def __init__(self, text: str):
        self.lines = text.split("\n")
        self.headers = [i for i, line in enumerate(self.lines) if self.HEADER.match(line)]

    def _span(self, sequence: int | None) -> tuple[int, int]:
        if sequence is None:
            return 0, self.headers[0] if self.headers else len(self.lines)
        if sequence >= len(self.headers):
            return 0, len(self.lines)
        end = self.headers[sequence + 1] if sequence + 1 < len(self.headers) else len(self.lines)
        return self.headers[sequence], end

    def header(self, sequence: int) -> int:
        return self._span(sequence)[0] + 1

    def key(self, key: str, sequence: int | None = None) -> int:
        begin, end = self._span(sequence)
        pattern = re.compile(r"^\s*" + re.escape(key) + r"\s*=")
        for i in range(begin, end):
            if pattern.match(self.lines[i]):
                return i + 1
        return begin + 1

    def step(self, sequence: int, index: int) -> int:
        """The line on which step `index` of the sequence's `steps` array opens."""
        begin, end = self._span(sequence)
        start = self.key("steps", sequence) - 1
        depth = 0
        seen = -1
        quote = None
        for line_number in range(start, end):
            line = self.lines[line_number]
            column = line.index("=") + 1 if line_number == start and "=" in line else 0
            while column < len(line):
                char = line[column]
                if quote:
                    if char == "\\" and quote == '"':
                        column += 1
                    elif char == quote:
                        quote = None
                elif char in "\"'":
                    quote = char
                elif char == "#":
                    break
                elif char == "[":
                    depth += 1
                    if depth == 2:
                        seen += 1
                        if seen == index:
                            return line_number + 1
                elif char == "]":
                    depth -= 1
                    if depth == 0:
                        return start + 1
                column += 1
        return start + 1


@dataclass
class Compiled:
    games: list[bytes] = field(default_factory=list)
    sequences: int = 0
    errors: list[str] = field(default_factory=list)


def check_text(value, what: str, limit: int, allow_breaks: bool) -> str | None:
    """The problem with a title, name or note, or None."""
    if not isinstance(value, str):
        return f"{what} must be a string"
    for char in value:
        if char == "\n" and allow_breaks:
            continue
        if not (32 <= ord(char) <= 126):
            return f"{what} holds {char!r}: only printable ASCII is stored" + (
                " (and line breaks)" if allow_breaks else "")
    if len(value) > limit:
        return f"{what} is {len(value)} characters long, at most {limit} are allowed"
    return None


def parse_buttons(text) -> tuple[int, str | None]:
    if not isinstance(text, str):
        return 0, "buttons must be a string of button names"
    word = 0
    for name in text.replace("+", " ").split():
        bit = BUTTONS.get(name.lower())
        if bit is None:
            return 0, f"unknown button {name!r}"
        word |= bit
    return word, None


def compile_step(step, mask: int, full: bool) -> tuple[bytes, str | None]:
    if not isinstance(step, list) or not 2 <= len(step) <= (4 if full else 2):
        shape = "[duration, buttons, left trigger, right trigger]" if full else "[duration, buttons]"
        return b"", f"a step is {shape}"
    duration = step[0]
    if not isinstance(duration, int) or isinstance(duration, bool) or not 1 <= duration <= 255:
        return b"", f"step duration {duration!r} is not 1 to 255"
    word, problem = parse_buttons(step[1])
    if problem:
        return b"", problem
    if word & ~mask:
        return b"", f"buttons 0x{word & ~mask:04X} of step {step[1]!r} are outside the mask 0x{mask:04X}"
    if not full:
        return struct.pack("<BH", duration, word), None
    triggers = list(step[2:]) + [0] * (4 - len(step))
    for trigger in triggers:
        if not isinstance(trigger, int) or isinstance(trigger, bool) or not 0 <= trigger <= 255:
            return b"", f"trigger {trigger!r} is not 0 to 255"
    return struct.pack("<BHBBB", duration, word, triggers[0], triggers[1], 0), None


def compile_sequence(sequence: dict, where, lines: SourceLines, number: int,
                     seen_ids: dict[int, str], errors: list[str]) -> bytes | None:
    def fail(key: str, message: str):
        errors.append(f"{where}:{lines.key(key, number)}: {message}")

    start = len(errors)
    for key in sorted(set(sequence) - SEQUENCE_KEYS):
        fail(key, f"unknown key {key!r} in a sequence")
    for key in sorted(SEQUENCE_KEYS - set(sequence)):
        errors.append(f"{where}:{lines.header(number)}: sequence without {key!r}")
    if len(errors) > start:
        return None

    sequence_id = sequence["id"]
    if not isinstance(sequence_id, int) or isinstance(sequence_id, bool) or not 0 < sequence_id < 0xFFFF:
        fail("id", f"id {sequence_id!r} is not 0x0001 to 0xFFFE")
    elif sequence_id in seen_ids:
        fail("id", f"id 0x{sequence_id:04X} is already used at {seen_ids[sequence_id]}")
    else:
        seen_ids[sequence_id] = f"{where}:{lines.key('id', number)}"
    for key, limit in (("name", MAX_NAME), ("note", MAX_SEQUENCE_NOTE)):
        problem = check_text(sequence[key], key, limit, allow_breaks=key == "note")
        if problem:
            fail(key, problem)
    if sequence["name"] == "":
        fail("name", "name is empty")

    mask = sequence["mask"]
    if not isinstance(mask, int) or isinstance(mask, bool) or not 0 < mask <= 0xFFFF:
        fail("mask", f"mask {mask!r} is not 0x0001 to 0xFFFF")
        return None
    full = mask == FULL_MASK
    if not full and mask & UNUSED_BIT:
        fail("mask", f"mask 0x{mask:04X} has bit 11 set; only the full mask 0xFFFF may")
        return None

    steps = sequence["steps"]
    if not isinstance(steps, list):
        fail("steps", "steps must be an array")
        return None
    packed = bytearray()
    for index, step in enumerate(steps):
        data, problem = compile_step(step, mask, full)
        if problem:
            errors.append(f"{where}:{lines.step(number, index)}: step {index + 1}: {problem}")
        packed += data
    body = struct.pack("<IH", len(steps), mask) + bytes(packed)
    if len(errors) == start and not MIN_BODY <= len(body) <= MAX_BODY:
        fail("steps", f"the body is {len(body)} bytes, it must be {MIN_BODY} to {MAX_BODY}")
    if len(errors) > start:
        return None
    return (struct.pack("<I", sequence_id) + sequence["name"].encode("ascii") + b"\0" +
            sequence["note"].encode("ascii") + b"\0" + struct.pack("<I", len(body)) + body)


def compile_game(path: str, seen_ids: dict[int, str], result: Compiled) -> None:
    try:
        with open(path, "rb") as source:
            raw = source.read()
        text = raw.decode("utf-8")
        game = tomllib.loads(text)
    except (OSError, UnicodeDecodeError, tomllib.TOMLDecodeError) as error:
        result.errors.append(f"{path}:1: {error}")
        return
    lines = SourceLines(text)
    errors = result.errors
    start = len(errors)
    for key in sorted(set(game) - GAME_KEYS):
        errors.append(f"{path}:{lines.key(key)}: unknown key {key!r}")
    for key, limit in (("title", MAX_TITLE), ("note", MAX_GAME_NOTE)):
        if key not in game:
            errors.append(f"{path}:1: the game has no {key!r}")
            continue
        problem = check_text(game[key], key, limit, allow_breaks=key == "note")
        if problem:
            errors.append(f"{path}:{lines.key(key)}: {problem}")
    if game.get("title") == "":
        errors.append(f"{path}:{lines.key('title')}: title is empty")
    sequences = game.get("sequence", [])
    if not isinstance(sequences, list):
        errors.append(f"{path}:{lines.key('sequence')}: 'sequence' must be an array of tables")
        return
    records = []
    for number, sequence in enumerate(sequences):
        record = compile_sequence(sequence, path, lines, number, seen_ids, errors)
        if record is not None:
            records.append(record)
    if len(errors) > start:
        return
    result.games.append(b"GAME" + game["title"].encode("ascii") + b"\0" + game["note"].encode("ascii") +
                        b"\0" + b"DATA" + struct.pack("<I", len(records)) + b"".join(records))
    result.sequences += len(records)


def compile_database(paths: list[str]) -> tuple[bytes | None, Compiled]:
    result = Compiled()
    seen_ids: dict[int, str] = {}
    for path in paths:
        compile_game(path, seen_ids, result)
    items = len(paths) + result.sequences
    if not result.errors and items > MAX_LIST_ITEMS:
        result.errors.append(f"{paths[-1]}:1: {len(paths)} games and {result.sequences} sequences make "
                             f"{items} list items, at most {MAX_LIST_ITEMS} can be listed")
    if result.errors:
        return None, result
    return b"BTMB" + struct.pack("<I", len(result.games)) + b"".join(result.games), result


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("sources", nargs="+")
    args = parser.parse_args()
    database, result = compile_database(args.sources)
    if database is None:
        for error in result.errors:
            print(error, file=sys.stderr)
        return 1
    folder = os.path.dirname(os.path.abspath(args.output))
    with tempfile.NamedTemporaryFile(dir=folder, delete=False) as out:
        out.write(database)
    os.chmod(out.name, 0o644)
    os.replace(out.name, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
