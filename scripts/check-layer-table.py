#!/usr/bin/env python3
"""Checks that README's layer table says what CMake builds.

Each row of the table under "## Layout" that names a folder of src/ gives the
folder, its target and what that target links; the target must be the one the
folder's sources go into, its links exactly those of its
target_link_libraries lines (the project's own targets by their folder's last
name, "the core library" for quorbix_core_library, outside libraries by the
names below), and every target of src/ must have its row.
  scripts/check-layer-table.py [REPO_DIR]
"""
import pathlib
import re
import sys

# Outside libraries as the table names them.
OUTSIDE = {
    "Qt6::Widgets": "Qt Widgets",
    "OpenSSL::Crypto": "OpenSSL",
    "PkgConfig::NETTLE": "Nettle",
    "PkgConfig::GPGME": "GPGME",
    "PkgConfig::XXHASH": "xxHash",
    "quorbix_blake3": "BLAKE3",
    "Iconv::Iconv": "iconv",
    "Threads::Threads": "threads",
}
# Build settings rather than libraries: no row names them.
NOT_LINKS = {"PUBLIC", "PRIVATE", "INTERFACE", "quorbix_warnings"}
CORE_LIBRARY = "quorbix_core_library"

CALL = re.compile(r"\b(target_link_libraries|quorbix_layer|add_library|add_executable"
                  r"|target_sources)\s*\(([^)]*)\)", re.S)
ROW = re.compile(r"^\|\s*`(src/[^`]+)`\s*\|\s*`([^`]+)`\s*\|([^|]*)\|", re.M)


def cmake_calls(src: pathlib.Path):
    for cmake in sorted(src.rglob("CMakeLists.txt")):
        text = re.sub(r"#[^\n]*", "", cmake.read_text(encoding="utf-8"))
        for name, args in CALL.findall(text):
            yield cmake.parent.relative_to(src).as_posix(), name, args.split()


def main() -> int:
    repo = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src = repo / "src"
    faults = []

    folder_of = {}  # target -> folder its sources are in
    links = {}      # target -> what it links, as the table names it
    for where, name, args in cmake_calls(src):
        if not args:
            continue
        target = args[0]
        if name == "quorbix_layer" and len(args) > 1:
            folder_of[target] = "src/" + args[1]
        elif name in ("add_executable", "add_library", "target_sources") and where != ".":
            folder_of.setdefault(target, "src/" + where)
        elif name == "target_link_libraries":
            links.setdefault(target, set())
            for arg in args[1:]:
                if arg in NOT_LINKS or arg.startswith(("$", "-")):
                    continue
                links[target].add(arg)

    layers = {t: f for t, f in folder_of.items() if t.startswith("quorbix")}
    short = {t: f.rsplit("/", 1)[-1] for t, f in layers.items()}
    short[CORE_LIBRARY] = "the core library"

    readme = (repo / "README.md").read_text(encoding="utf-8")
    layout = readme.split("## Layout", 1)[-1].split("\n## ", 1)[0]
    rows = ROW.findall(layout)
    if not rows:
        faults.append("README.md: no layer table under ## Layout")
    seen = set()
    for folder, target, cell in rows:
        seen.add(target)
        where = f"README.md, row {folder}"
        if layers.get(target) != folder:
            faults.append(f"{where}: {target} is built from "
                          f"{layers.get(target, 'no folder')}, not {folder}")
        named = {item.strip() for item in cell.split(",") if item.strip()}
        actual = set()
        for link in links.get(target, set()):
            if link in short:
                actual.add(short[link])
            elif link in OUTSIDE:
                actual.add(OUTSIDE[link])
            else:
                faults.append(f"{where}: {target} links {link}, which the table has no name for")
        if named != actual:
            faults.append(f"{where}: says it links {sorted(named)}, "
                          f"CMake links {sorted(actual)}")
    for target, folder in sorted(layers.items()):
        if target not in seen and target != CORE_LIBRARY:
            faults.append(f"README.md: no row for {target} ({folder})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
