#!/usr/bin/env python3
"""Fails when a source file reaches a layer its library does not link.

The program is built in layers, one static library each, that link only the layers below
them (cmake/TorqLayer.cmake; every layer is also linked on its own, so an upward call
fails to link). This check reads the same graph from the CMakeLists.txt files and holds
the sources to it before anything is compiled:

- a project header (quoted or in angle brackets) may be included only from the library
  that owns it or from a library that links that one, directly or through others;
- a class forward-declared in a file must be defined in a library the file's library may
  use (a declaration written by hand is still a dependency);
- no two top-level folders depend on each other, directly or through a chain;
- only the backend libraries include the system libraries the program is built on;
- torqctl links neither the window nor anything above the controller layers;
- a test folder (tests/<path>) includes and links only its own layer and what that layer
  links, and the stand-ins below it (see TEST_STAND_INS);
- every rule below names something that exists.

Benchmarks and fuzz targets are held by the linker alone: each links the layers it tests.

Usage: check_layers.py ROOT [KNOWN]. KNOWN lists findings that are still being taken out,
one a line; they are reported as known and do not fail the check, but a listed one that is
gone fails it too, so that the list only ever shrinks.
"""
import collections
import pathlib
import re
import sys

# Folders whose sources are held to no layer (the linker holds them).
UNCHECKED = ("tests", "bench", "fuzz", "cmake", "build", ".")

# System libraries only these libraries may include.
BACKEND_HEADERS = {
    # SDL: the window, its message boxes, and the BMP reader.
    re.compile(r"^SDL"): {"torq_engine_sdl", "torq_dialogs_system", "torq_engine_image"},
    re.compile(r"^hidapi"): {"torq_hid_hidapi"},
    re.compile(r"^libudev"): {"torq_hid_hidapi"},
    re.compile(r"^curl/"): {"torq_http_curl"},
    re.compile(r"^(png|pngconf)\.h$"): {"torq_engine_image", "torq_assetc"},
    re.compile(r"^(jpeglib|jerror)\.h$"): {"torq_engine_image"},
}

# Libraries torqctl must never link: it stands on the controller service like the window,
# not on the window.
TORQCTL_FORBIDDEN = {"torq_app", "torq_editors", "torq_ui", "torq_runner", "torq_desktop"}

# The layer of a test folder tests/<path> is the library of the source folder <path>, or of
# the nearest folder above it that has one (tests/app/pages is the window's). Besides its
# layer and what that links, a folder may use the stand-ins for what lies below: every backend
# of an interface its layer links (platform/<interface>/<backend>/: the headless engine, the
# scripted dialogs, the real ones), and these, each once its layer links the library named.
TEST_STAND_INS = {
    # The virtual controller, for any layer that talks to a controller.
    "torq_sim": "torq_platform_hid",
    # The scenario runner drives the whole program: only for the window's folders.
    "torq_runner": "torq_app",
}
# Test folders with no test binary of their own here: helpers, data, and the Windows build's
# (tests/windows/ builds those).
TEST_FOLDERS_WITHOUT_BINARY = ("support", "data", "windows", "platform/win32")
TEST_LINKS = re.compile(r"\bset\s*\(\s*torq_test_links_(\w+)\s+([^)]*)\)", re.S)

# Headers a generated source or the build defines, by the library that provides them.
GENERATED_HEADERS = {"build_settings.h": "torq_build_settings"}
# Folders of headers whose library is built from generated sources.
GENERATED_FOLDERS = {"assets": "torq_assets"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FORWARD = re.compile(r"^(?:class|struct)\s+([A-Za-z_]\w*)\s*;")
DEFINITION = re.compile(r"^(?:class|struct)\s+([A-Za-z_]\w*)(?:\s+final)?\s*(?::[^;{]*)?\{")
COMMAND = re.compile(r"\b(torq_layer|add_library|add_executable|target_link_libraries)\s*\(", re.S)
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "OBJECT", "EXCLUDE_FROM_ALL", "EXCLUDE"}


def cmake_calls(text):
    """(command, arguments) for each call of interest, comments dropped."""
    text = re.sub(r"#[^\n]*", "", text)
    for match in COMMAND.finditer(text):
        depth, index = 1, match.end()
        while depth and index < len(text):
            depth += {"(": 1, ")": -1}.get(text[index], 0)
            index += 1
        yield match.group(1), text[match.end():index - 1].split()


class Build:
    """The libraries and executables of the build, the files each owns, what each links."""

    def __init__(self, root: pathlib.Path):
        self.root = root
        self.links = collections.defaultdict(set)
        self.folders = {}  # folder (relative) -> target, for torq_layer libraries
        self.files = {}    # file (relative) -> target, for explicitly listed sources
        self.source_folders = {}  # folder -> the first target listing a source in it
        self.compiled = collections.defaultdict(set)  # target -> the sources it lists
        self.excluded = set()  # files in a layer's folder that another target builds
        self.targets = set()
        self.problems = []
        for cmake in sorted(root.rglob("CMakeLists.txt")):
            relative_dir = cmake.parent.relative_to(root).as_posix()
            if relative_dir != "." and relative_dir.startswith(UNCHECKED):
                continue
            base = "" if relative_dir == "." else relative_dir + "/"
            for command, args in cmake_calls(cmake.read_text()):
                if not args:
                    continue
                target = args[0]
                if command == "torq_layer":
                    folder = (base + args[1]).rstrip("/.").rstrip("/") if args[1] != "." else base.rstrip("/")
                    self.folders[folder] = target
                    self.targets.add(target)
                    self.links[target] |= self._targets(args[2:], exclude_after="EXCLUDE")
                    if "EXCLUDE" in args:
                        for excluded in args[args.index("EXCLUDE") + 1:]:
                            self.excluded.add(f"{folder}/{excluded}")
                            self.excluded.add(f"{folder}/{excluded}"[:-4] + ".h")
                    if not (root / folder).is_dir():
                        self.problems.append(f"{cmake.relative_to(root)}: layer {target} names missing folder '{folder}'")
                elif command in ("add_library", "add_executable"):
                    self.targets.add(target)
                    for source in args[1:]:
                        if source.startswith("${CMAKE_SOURCE_DIR}/"):
                            path = source[len("${CMAKE_SOURCE_DIR}/"):]
                        elif source.startswith("${CMAKE_CURRENT_SOURCE_DIR}/"):
                            path = base + source[len("${CMAKE_CURRENT_SOURCE_DIR}/"):]
                        elif source in KEYWORDS or source.startswith("$"):
                            continue
                        else:
                            path = base + source
                        if path.endswith(".cpp") and (root / path).is_file():
                            self.compiled[target].add(path)
                            self.files.setdefault(path, target)
                            header = path[:-4] + ".h"
                            if (root / header).is_file():
                                self.files.setdefault(header, target)
                            self.source_folders.setdefault(path.rsplit("/", 1)[0], target)
                elif command == "target_link_libraries":
                    self.links[target] |= self._targets(args[1:])

    @staticmethod
    def _targets(args, exclude_after=None):
        found = set()
        for arg in args:
            if arg == exclude_after:
                break
            if arg.startswith("torq_"):
                found.add(arg)
        return found

    def owner(self, relative: str):
        if relative in GENERATED_HEADERS:
            return GENERATED_HEADERS[relative]
        folder = relative.rsplit("/", 1)[0] if "/" in relative else ""
        if folder in self.folders and relative not in self.excluded:
            return self.folders[folder]
        return self.files.get(relative) or GENERATED_FOLDERS.get(folder) or self.source_folders.get(folder)

    def closure(self, target):
        # A target that compiles another layer's sources itself (a build-time tool that
        # cannot link the layer its output goes into) may use what those sources use.
        seen = {target} | {self.owner(source) for source in self.compiled.get(target, ())} - {None}
        stack = list(seen)
        while stack:
            for dependency in self.links.get(stack.pop(), ()):
                if dependency not in seen:
                    seen.add(dependency)
                    stack.append(dependency)
        return seen


class TestFolders:
    """What each test folder may use, and what it includes and links (tests/CMakeLists.txt)."""

    def __init__(self, root: pathlib.Path, build: Build):
        self.root, self.build = root, build
        self.links, self.helpers = {}, collections.defaultdict(set)
        cmake = root / "tests" / "CMakeLists.txt"
        text = re.sub(r"#[^\n]*", "", cmake.read_text()) if cmake.is_file() else ""
        for command, args in cmake_calls(text):
            if args and command == "add_library":
                self.helpers[args[0]] |= set()
            elif args and command == "target_link_libraries" and args[0] in self.helpers:
                self.helpers[args[0]] |= Build._targets(args[1:])
        for name, body in TEST_LINKS.findall(text):
            named = []
            for arg in body.split():
                reference = re.fullmatch(r"\$\{torq_test_links_(\w+)\}", arg)
                named += self.links.get(reference.group(1), []) if reference else [arg]
            self.links[name] = named
        # The libraries each source folder holds: its layer, and any target that owns sources
        # there (not a tool that compiles another layer's sources a second time).
        self.libraries = collections.defaultdict(set)
        for folder, target in build.folders.items():
            self.libraries[folder].add(target)
        for target, sources in build.compiled.items():
            for source in sources:
                if build.owner(source) == target:
                    self.libraries[source.rsplit("/", 1)[0] if "/" in source else ""].add(target)
        for folder, target in GENERATED_FOLDERS.items():
            self.libraries[folder].add(target)

    def folders(self):
        """Each test folder built on Linux with sources of its own, and its binary's name."""
        tests = self.root / "tests"
        for folder in sorted({path.parent for path in tests.rglob("*.cpp")}):
            relative = folder.relative_to(tests).as_posix()
            if not relative.startswith(TEST_FOLDERS_WITHOUT_BINARY):
                yield relative, relative.replace("/", "_")

    def layer(self, folder: str):
        path = folder
        while path:
            if self.libraries.get(path):
                return self.libraries[path]
            path = path.rsplit("/", 1)[0] if "/" in path else ""
        return set()

    def usable(self, layer):
        usable = set().union(*(self.build.closure(target) for target in layer))
        while True:
            grown = set(usable)
            for folder, targets in self.libraries.items():
                parts = folder.split("/")
                if len(parts) >= 3 and parts[0] == "platform":
                    interface = self.libraries.get("/".join(parts[:2]), set())
                    if interface & usable:
                        for target in targets:
                            grown |= self.build.closure(target)
            for stand_in, needs in TEST_STAND_INS.items():
                if needs in usable:
                    grown |= self.build.closure(stand_in)
            if grown == usable:
                return usable
            usable = grown

    def helper_links(self, helper):
        """The project libraries a test helper library links, through other helpers too."""
        found = set()
        for linked in self.helpers.get(helper, ()):
            found |= self.helper_links(linked) if linked in self.helpers else {linked}
        return found

    def includes(self, relative: str, seen):
        """(line, header, through) for every project header relative reaches, following the
        test headers it includes (through names the first of them)."""
        file = self.root / relative
        if relative in seen or not file.is_file():
            return
        seen.add(relative)
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(2)
            beside = f"{relative.rsplit('/', 1)[0]}/{target}"
            if "/" not in target and (self.root / beside).is_file():
                target = beside
            if target.startswith("tests/"):
                for _, header, through in self.includes(target, seen):
                    yield number, header, through or target
            elif target in GENERATED_HEADERS or (self.root / target).is_file():
                yield number, target, None

    def problems(self):
        for folder, name in self.folders():
            layer = self.layer(folder)
            if not layer:
                yield (f"tests/{folder}: no layer", f"tests/{folder}: no library of the build lives in {folder} "
                                                    "or a folder above it, so its tests test no layer")
                continue
            usable = self.usable(layer)
            layers = ", ".join(sorted(layer))
            for linked in self.links.get(name, ()):
                if not linked.startswith("torq_"):
                    continue
                outside = (self.helper_links(linked) - usable) if linked in self.helpers else (
                    {linked} - usable)
                for library in sorted(outside):
                    yield (f"tests/{folder} links {library}",
                           f"tests/CMakeLists.txt: torq_test_links_{name} links {library}"
                           + (f" (through {linked})" if library != linked else "")
                           + f": tests/{folder} tests {layers}, which does not link it")
            for file in sorted((self.root / "tests" / folder).iterdir()):
                if file.suffix not in (".h", ".cpp"):
                    continue
                relative = file.relative_to(self.root).as_posix()
                # A test header that reaches too high is named once per file that includes it.
                reported = set()
                for number, header, through in self.includes(relative, set()):
                    owner = self.build.owner(header)
                    if owner is not None and owner not in usable and through not in reported:
                        if through:
                            reported.add(through)
                        yield (f"{relative}: {header}",
                               f"{relative}:{number}: tests/{folder} tests {layers}, which does not link {owner}, "
                               f"so it may not include \"{header}\"" + (f" (through {through})" if through else ""))


def top_folder(relative: str) -> str:
    return relative.split("/", 1)[0] if "/" in relative else "."


def folder_cycles(graph):
    """The strongly connected groups of more than one folder (Tarjan)."""
    index, low, on_stack, stack, groups, counter = {}, {}, set(), [], [], [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for successor in graph.get(node, ()):
            if successor not in index:
                visit(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index[successor])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    build = Build(root)
    project_folders = {p.name for p in root.iterdir() if p.is_dir() and not p.name.startswith(".")}
    problems = [(message, message) for message in build.problems]

    sources = []
    for file in sorted(root.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        relative = file.relative_to(root).as_posix()
        if relative.startswith(UNCHECKED):
            continue
        sources.append((relative, file.read_text(errors="replace").splitlines()))

    definitions = collections.defaultdict(set)
    for relative, lines in sources:
        owner = build.owner(relative)
        for line in lines:
            match = DEFINITION.match(line)
            if match and owner:
                definitions[match.group(1)].add(owner)

    folder_graph = collections.defaultdict(set)
    for relative, lines in sources:
        owner = build.owner(relative)
        if owner is None:
            problems.append((f"{relative}: no library", f"{relative}: belongs to no library of the build"))
            continue
        usable = build.closure(owner)
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if match:
                quoted, target = match.group(1) == '"', match.group(2)
                is_project = target in GENERATED_HEADERS or (
                    "/" in target and target.split("/", 1)[0] in project_folders and (root / target).is_file())
                if is_project:
                    target_owner = build.owner(target)
                    if target.split("/", 1)[0] != "." and top_folder(target) != top_folder(relative):
                        folder_graph[top_folder(relative)].add(top_folder(target))
                    if not quoted:
                        problems.append((f"{relative}: <{target}>",
                                         f"{relative}:{number}: a project header is included with quotes: \"{target}\""))
                    if target_owner is None:
                        problems.append((f"{relative}: {target}",
                                         f"{relative}:{number}: \"{target}\" belongs to no library of the build"))
                    elif target_owner not in usable:
                        problems.append((f"{relative}: {target}",
                                         f"{relative}:{number}: {owner} does not link {target_owner}, "
                                         f"so it may not include \"{target}\""))
                elif not quoted:
                    for pattern, owners in BACKEND_HEADERS.items():
                        if pattern.search(target) and owner not in owners:
                            problems.append((f"{relative}: <{target}>",
                                             f"{relative}:{number}: only {', '.join(sorted(owners))} may include <{target}>"))
                continue
            match = FORWARD.match(line)
            if match:
                name = match.group(1)
                defined_in = definitions.get(name, set())
                if defined_in and not defined_in & usable:
                    problems.append((f"{relative}: class {name}",
                                     f"{relative}:{number}: {name} is declared here but defined in "
                                     f"{', '.join(sorted(defined_in))}, which {owner} does not link"))

    for group in folder_cycles(folder_graph):
        key = "cycle: " + " ".join(group)
        problems.append((key, f"the folders {', '.join(group)} include one another"))

    for forbidden in sorted(build.closure("torqctl") & TORQCTL_FORBIDDEN):
        problems.append((f"torqctl links {forbidden}", f"torqctl links {forbidden}: it may use the controller service "
                                                       "and the layers below it, never the window"))
    problems += list(TestFolders(root, build).problems())
    named = set().union(*BACKEND_HEADERS.values()) | TORQCTL_FORBIDDEN | set(TEST_STAND_INS) | set(
        TEST_STAND_INS.values()) | set(GENERATED_HEADERS.values()) | set(
        GENERATED_FOLDERS.values())
    for name in sorted(named - build.targets):
        problems.append((f"rule {name}", f"check_layers.py names {name}, which the build does not define"))
    for folder in sorted(GENERATED_FOLDERS):
        if not (root / folder).is_dir():
            problems.append((f"rule {folder}", f"check_layers.py names the folder {folder}, which does not exist"))

    known = set()
    if len(sys.argv) > 2:
        for line in pathlib.Path(sys.argv[2]).read_text().splitlines():
            if line.strip() and not line.startswith("#"):
                known.add(line.strip())
    failed = False
    found = set()
    for key, message in problems:
        found.add(key)
        if key in known:
            print(f"known: {message}")
        else:
            print(f"error: {message}")
            failed = True
    for gone in sorted(known - found):
        print(f"error: '{gone}' no longer occurs: take it off {sys.argv[2]}")
        failed = True
    if failed:
        print("the layering is broken; the layers are the libraries of the CMakeLists.txt files")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
