#!/usr/bin/env python3
"""Writes the fault matrix table of docs/reliability.md from the rows the fault matrix test
left (one .tsv file per cell, in BUILD/fault-matrix). The table goes between the two marker
lines of the document; everything else in it stays as it is.

    python3 tools/reliability/render_fault_matrix.py build/fault-matrix docs/reliability.md
"""
import pathlib
import sys

BEGIN = "<!-- fault matrix: begin -->"
END = "<!-- fault matrix: end -->"
COLUMNS = ["Phase", "Fault", "At", "Aimed at", "What the player sees", "Flash afterwards", "After a restart", "ms"]


def rows(folder):
    found = []
    for path in sorted(pathlib.Path(folder).glob("*.tsv")):
        fields = path.read_text(encoding="utf-8").rstrip("\n").split("\t")
        if len(fields) != 11:
            raise SystemExit(f"{path}: expected 11 fields, found {len(fields)}")
        found.append(fields)
    # In the order of the phases, the fault kinds and the positions, as the test lists them.
    found.sort(key=lambda f: (int(f[0]), int(f[1]), int(f[2])))
    return [f[3:] for f in found]


def table(cells):
    lines = ["| " + " | ".join(COLUMNS) + " |", "|" + "---|" * len(COLUMNS)]
    for cell in cells:
        lines.append("| " + " | ".join(field.replace("|", "\\|") for field in cell) + " |")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    cells = rows(sys.argv[1])
    if not cells:
        raise SystemExit(f"{sys.argv[1]}: no results; run the fault matrix test first")
    document = pathlib.Path(sys.argv[2])
    text = document.read_text(encoding="utf-8")
    if BEGIN not in text or END not in text:
        raise SystemExit(f"{document}: the marker lines are missing")
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    document.write_text(f"{head}{BEGIN}\n{len(cells)} cells.\n\n{table(cells)}\n{END}{tail}", encoding="utf-8")


if __name__ == "__main__":
    main()
