#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The program is built in layers that depend downward only. Each folder below is one layer
(or part of one) and may include the folders listed for it; a project header from anywhere
else is an upward (or sideways) dependency and is reported with its file and line. Third-party
headers (<...>) are checked too: only the platform backends may include the system libraries
the program is built on.

Usage: check_layers.py ROOT [KNOWN]. KNOWN lists upward includes that are still being taken
out, one "file: included header" a line; they are reported as known and do not fail the
check, but a listed one that is gone fails it too, so that the list only ever shrinks.
"""
import pathlib
import re
import sys

RECORDS = ["config", "setup", "firmware", "combos", "profiles", "online"]
BELOW_RECORDS = ["device", "platform", "assets", "build_settings.h"]

# Folder -> the folders (or generated headers) its files may include, itself included.
ALLOWED = {
    "platform": ["platform"],
    "assets": ["assets"],
    "device": ["device", "platform"],
    **{layer: RECORDS + BELOW_RECORDS for layer in RECORDS},
    "connection": ["connection"] + RECORDS + BELOW_RECORDS,
    "controller": ["controller", "connection"] + RECORDS + BELOW_RECORDS,
    "ui": ["ui", "platform", "assets"],
    "editors": ["editors", "ui", "controller", "connection"] + RECORDS + BELOW_RECORDS,
    "app": ["app", "editors", "ui", "controller", "connection"] + RECORDS + BELOW_RECORDS,
    "desktop": ["desktop", "app", "editors", "ui", "controller", "connection"] + RECORDS + BELOW_RECORDS,
    # torqctl stands on the controller service and what is under it, never on the window.
    "tools/torqctl": ["tools/torqctl", "controller", "connection", "sim"] + RECORDS + BELOW_RECORDS,
    "sim": ["sim", "device", "firmware/firmware_layout.h", "platform"],
}
# programs/ (the executables), tools/, tests/, bench/ and fuzz/ may include every layer.

# System libraries only their backend may include.
BACKEND_HEADERS = {
    re.compile(r"^SDL"): "platform/engine/",
    re.compile(r"^hidapi"): "platform/hid/hidapi/",
    re.compile(r"^libudev"): "platform/hid/hidapi/",
    re.compile(r"^curl/"): "platform/http/curl/",
    re.compile(r"^(png|pngconf)\.h$"): "platform/engine/image/",
    re.compile(r"^(jpeglib|jerror)\.h$"): "platform/engine/image/",
}
# The engine's backends that may include SDL.
SDL_FOLDERS = ("platform/engine/sdl/", "platform/engine/headless/", "platform/engine/renderer/",
               "platform/engine/image/", "platform/dialogs/system/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path: str):
    for layer in sorted(ALLOWED, key=len, reverse=True):
        if path == layer or path.startswith(layer + "/"):
            return layer
    return None


def allowed(target: str, rules) -> bool:
    return any(target == rule or target.startswith(rule.rstrip("/") + "/") for rule in rules)


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = []
    for file in sorted(root.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        relative = file.relative_to(root).as_posix()
        if relative.startswith(("build", ".")):
            continue
        layer = layer_of(relative)
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, target = match.group(1) == '"', match.group(2)
            if quoted and layer is not None and "/" in target or target == "build_settings.h":
                if layer is not None and not allowed(target, ALLOWED[layer]):
                    problems.append((f"{relative}: {target}",
                                     f"{relative}:{number}: layer '{layer}' may not include \"{target}\""))
            elif not quoted and layer is not None:
                for pattern, owner in BACKEND_HEADERS.items():
                    if pattern.search(target):
                        owners = SDL_FOLDERS if owner == "platform/engine/" else (owner,)
                        if not relative.startswith(owners):
                            problems.append((f"{relative}: <{target}>",
                                             f"{relative}:{number}: only {owner} may include <{target}>"))
    known = set()
    if len(sys.argv) > 2:
        for line in pathlib.Path(sys.argv[2]).read_text().splitlines():
            if line.strip() and not line.startswith("#"):
                known.add(line.strip())
    found = {key for key, _ in problems}
    failed = False
    for key, message in problems:
        if key in known:
            print(f"known: {message}")
        else:
            print(f"error: {message}")
            failed = True
    for gone in sorted(known - found):
        print(f"error: '{gone}' no longer occurs: take it off {sys.argv[2]}")
        failed = True
    if failed:
        print("the layering is broken; the rules are in tools/layers/check_layers.py")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
