"""What the real-window scripts share: the program found over the
accessibility bus by its process, its controls found by object name (Qt
gives each control's object name as its accessible description), and a
launched program ended.

Atspi is imported on first use, so that a script's other process (a GTK
drag source, say) does not load it.
"""

import os
import re
import subprocess
import sys
from typing import Any, Dict, List, Optional, Sequence, Set

import gi

# The hidden label of a window's run, in words no translation touches:
# "running", "done FILES MS", "cancelled ...", "changed", "unreadable ERRNO".
RUN_STATE = "lblRunState"
# A run that ended with every file read: the files and the milliseconds the
# window took by its own clock (the list window's from the start of its walk).
RUN_DONE = re.compile(r"^done (\d+) (\d+)$")

# An Atspi.Accessible: the bindings carry no types.
Node = Any

# Subtrees that never hold a control the scripts look for: walking them
# costs the busy program's main thread a call per node (a table's cells
# are thousands).
SKIPPED_ROLE_NAMES = {"menu bar", "menu", "tool bar", "table", "scroll bar"}


class Failed(Exception):
    pass


def atspi() -> Any:
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    return Atspi


def find_app(pid: int) -> Optional[Node]:
    """The accessible application of the process, or None while it has none."""
    desktop = atspi().get_desktop(0)
    desktop.clear_cache()  # the list of applications changes under us
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find_named(node: Optional[Node], names: Set[str], out: Dict[str, Node],
               depth: int = 0) -> None:
    """The nodes under node whose object name is one of names (the first of
    each), into out; menus, tool bars, tables and scroll bars are not walked."""
    if node is None or depth > 40:
        return
    description = node.get_description()
    if description in names and description not in out:
        out[description] = node
    if node.get_role_name() in SKIPPED_ROLE_NAMES:
        return
    for i in range(node.get_child_count()):
        find_named(node.get_child_at_index(i), names, out, depth + 1)


def table_cells(table: Node, columns: Sequence[int]) -> List[List[str]]:
    """Every row's cells of the given columns, as a screen reader reads them."""
    Table = atspi().Table
    return [[Table.get_accessible_at(table, r, c).get_name() for c in columns]
            for r in range(Table.get_n_rows(table))]


def show_log_tail(path: str, name: str) -> None:
    """The last lines a launched program wrote, on stderr, after a failure."""
    if os.path.exists(path) and os.path.getsize(path):
        print(f"--- last lines of {name}'s output", file=sys.stderr)
        with open(path, errors="replace") as f:
            sys.stderr.writelines(f.readlines()[-15:])


def stop(proc: "subprocess.Popen[Any]") -> None:
    """Ends a launched program: asked first, killed after five seconds."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
