#!/usr/bin/env python3
"""Writes the application icon as a scalable SVG and renders it to PNG at each size the
desktop's icon theme asks for, with the same renderer as the atlas pictures."""
import argparse
import os
import subprocess

from templates.app_icon import app_icon


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rsvg-convert", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--sizes", required=True, help="comma-separated pixel sizes")
    args = parser.parse_args()

    scalable = os.path.join(args.out_dir, "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    svg_path = os.path.join(scalable, args.name + ".svg")
    with open(svg_path, "w", encoding="utf-8") as out:
        out.write(app_icon())
    for size in args.sizes.split(","):
        folder = os.path.join(args.out_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        subprocess.run([args.rsvg_convert, "-w", size, "-h", size, "-o",
                        os.path.join(folder, args.name + ".png"), svg_path], check=True)


if __name__ == "__main__":
    main()
