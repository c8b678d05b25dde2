#!/usr/bin/env python3
"""The windows' module holds no copy of the core: no symbol the core library defines
(code or data, not the inline functions and templates every user of a header makes)
is defined by the module too, so the program and the module run one core.

    scripts/check-module-symbols.py MODULE CORE_LIBRARY
"""
import subprocess
import sys

STRONG = {"T", "D", "B", "R"}


def defined(library: str) -> set[str]:
    """The strong symbols a shared object exports."""
    out = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True,
                         text=True, check=True).stdout
    names = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in STRONG:
            names.add(fields[2])
    return names


def main() -> int:
    module, core = sys.argv[1], sys.argv[2]
    both = sorted(defined(module) & defined(core))
    for name in both[:20]:
        print(f"{module}: defines {name}, which the core library defines", file=sys.stderr)
    if both:
        print(f"{len(both)} symbols of the core are defined again by the module", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
