#!/usr/bin/env python3
"""Checks that the source tree shows the layers.

Every folder under src/ that holds sources has a CMakeLists.txt naming exactly
one of the project's targets; core folders and the program's entry include no
Qt header; a folder includes only from its own layer or lower ones.
  scripts/check-layers.py [SRC_DIR]
"""
import pathlib
import re
import sys

# Lowest first. Folders of one rank may not include each other either.
LAYERS = {
    "platform": 0,
    "engines": 1,
    "settings": 2,
    "signatures": 2,
    "workflow": 3,
    "gui/toolkit": 4,
    "gui/dialogs": 5,
    "gui/list": 5,
    "gui/main": 6,
    "app": 7,
    "app/window": 7,
}
CORE = {"platform", "engines", "settings", "signatures", "workflow"}
# The program's entry starts its work before Qt is loaded: no Qt either.
WITHOUT_QT = CORE | {"app"}
# Each folder is a library of its own: quorbix_platform, ..., quorbix_gui_main.
EXPECTED_TARGET = {f: "quorbix_" + f.replace("/", "_") for f in LAYERS}
EXPECTED_TARGET["app"] = "quorbix"
EXPECTED_TARGET["app/window"] = "quorbix_app_window"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def folder_of(src: pathlib.Path, path: pathlib.Path) -> str:
    return path.parent.relative_to(src).as_posix()


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src").resolve()
    faults = []
    folders = sorted({folder_of(src, p) for p in src.rglob("*")
                      if p.suffix in (".h", ".cpp", ".qrc")})
    for folder in folders:
        if folder not in LAYERS:
            faults.append(f"{folder}: a folder of sources that belongs to no layer")
            continue
        cmake = src / folder / "CMakeLists.txt"
        # The target the folder's sources go into.
        named = set(re.findall(r"(?:target_sources|add_executable)\(\s*(\w+)",
                               cmake.read_text())) if cmake.exists() else set()
        if named != {EXPECTED_TARGET[folder]}:
            faults.append(f"{folder}/CMakeLists.txt names {sorted(named) or 'no target'}, "
                          f"expected {EXPECTED_TARGET[folder]} alone")
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = folder_of(src, path)
        if folder not in LAYERS:
            continue
        for bracket, header in INCLUDE.findall(path.read_text(encoding="utf-8")):
            where = f"{path.relative_to(src)}: {header}"
            if bracket == "<":
                if folder in WITHOUT_QT and re.match(r"Q[A-Za-z]*(/|$)", header):
                    faults.append(f"{where}: a Qt header in a folder without Qt")
                continue
            target = pathlib.PurePosixPath(header).parent.as_posix()
            if target in (".", "") or target == folder:
                continue
            if target not in LAYERS:
                faults.append(f"{where}: from a folder that belongs to no layer")
            elif LAYERS[target] >= LAYERS[folder]:
                faults.append(f"{where}: from a layer not below {folder}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
