#!/usr/bin/env python3
"""Renders every rectangle of the atlas manifest to <out>/<index>.png with rsvg-convert.

Each manifest line names a template (a function of the templates package, registered in
TEMPLATES) and its parameters; the template returns SVG text of exactly the rectangle's size. Text in the
pictures is set in Open Sans through a private fontconfig file that lists nothing else, and
the build stops when fontconfig would hand rsvg-convert any other face.
"""
import argparse
import concurrent.futures
import os
import re
import shlex
import subprocess
import sys

import templates


def read_manifest(path, named=False):
    """Atlas manifest lines start with their index; picture lists (named) with a file name."""
    entries = []
    with open(path, encoding="utf-8") as manifest:
        for number, line in enumerate(manifest, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = shlex.split(line)
            index, width, height = fields[0], int(fields[1]), int(fields[2])
            if not named and int(index) != len(entries):
                sys.exit(f"{path}:{number}: index {index} out of order")
            name = fields[3]
            params = {}
            for field in fields[4:]:
                key, _, value = field.partition("=")
                params[key] = value
            entries.append((index, width, height, name, params))
    return entries


def write_fontconfig(out_dir, font_dir):
    cache = os.path.join(out_dir, "fontconfig-cache")
    os.makedirs(cache, exist_ok=True)
    conf = os.path.join(out_dir, "fonts.conf")
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "fonts.conf.in"), encoding="utf-8") as template:
        text = template.read().replace("@FONT_DIR@", font_dir).replace("@CACHE_DIR@", cache)
    with open(conf, "w", encoding="utf-8") as out:
        out.write(text)
    return conf


def check_fonts(env, font_dir):
    """Every face the templates ask for must resolve to a file of the pinned font folder."""
    for pattern, expected in templates.FONT_FACES.items():
        found = subprocess.run(["fc-match", "-f", "%{file}", pattern], env=env, check=True,
                               capture_output=True, text=True).stdout
        if os.path.realpath(found) != os.path.realpath(os.path.join(font_dir, expected)):
            sys.exit(f"font '{pattern}' resolves to '{found}', not {expected} in {font_dir}")


ALLOWED_WEIGHTS = {"400", "600", "700", "800"}


def check_text_faces(index, svg):
    """Text may only ask for the pinned family in the weights it ships; anything else would
    be silently substituted by the renderer."""
    for family in re.findall(r'font-family="([^"]*)"', svg):
        if family != "Open Sans":
            sys.exit(f"picture {index}: font family '{family}' is not the pinned Open Sans")
    for weight in re.findall(r'font-weight="([^"]*)"', svg):
        if weight not in ALLOWED_WEIGHTS:
            sys.exit(f"picture {index}: font weight {weight} has no face of its own")


def render(entry, out_dir, env):
    index, width, height, name, params = entry
    if name not in templates.TEMPLATES:
        raise SystemExit(f"rectangle {index}: unknown template '{name}'")
    svg = templates.TEMPLATES[name](width, height, params)
    check_text_faces(index, svg)
    svg_path = os.path.join(out_dir, f"{index}.svg")
    png_path = os.path.join(out_dir, f"{index}.png")
    with open(svg_path, "w", encoding="utf-8") as out:
        out.write(svg)
    subprocess.run(["rsvg-convert", "--width", str(width), "--height", str(height),
                    "--format", "png", "--output", png_path, svg_path], env=env, check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--font-dir", required=True)
    parser.add_argument("--pictures", help="list of further named pictures to render")
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--stamp", required=True)
    parser.add_argument("--assetc", required=True)
    args = parser.parse_args()

    os.makedirs(args.out_dir, exist_ok=True)
    env = dict(os.environ)
    env["FONTCONFIG_FILE"] = write_fontconfig(args.out_dir, args.font_dir)
    os.environ["TORQ_FONT_DIR"] = args.font_dir
    os.environ["TORQ_ASSETC"] = args.assetc
    env.pop("FONTCONFIG_PATH", None)
    check_fonts(env, args.font_dir)

    entries = read_manifest(args.manifest)
    if args.pictures:
        entries += read_manifest(args.pictures, named=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        for future in [pool.submit(render, e, args.out_dir, env) for e in entries]:
            future.result()
    with open(args.stamp, "w", encoding="utf-8") as stamp:
        stamp.write(f"{len(entries)}\n")


if __name__ == "__main__":
    main()
