"""Checks the file list window as a user meets it, over the accessibility bus.

Run by scripts/check-list.sh inside its virtual display and session bus.
  1. A folder of 12 files and a SHA256SUMS naming them, one file corrupted
     afterwards and one deleted: `quorbix --check SHA256SUMS` must show, in the
     table's cells as a screen reader reads them, "一致" for ten files,
     "不一致" for the corrupted one and "缺失" for the missing one. What
     "保存为…" writes (the dialog driven with keys) passes `sha256sum -c`.
  2. A real drag source (a GTK window, this script run with --drag-source)
     dragged with the pointer onto the main window: three files open a file
     list window with their three rows; one file fills the main window, as
     it always has, and opens no list.
Prints one line per check and exits 1 when any fails.
"""

import argparse
import hashlib
import os
import subprocess
import sys
import time

import gi

from atspi_app import (RUN_DONE, RUN_STATE, Failed, atspi, find_app, find_named, stop,
                       table_cells)

NAME, VERDICT = 0, 2


def drag_source(paths):
    """A window that offers the files for dragging, as a file manager does."""
    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk, GLib, Gtk

    window = Gtk.Window(title="check-list drag source")
    window.set_default_size(160, 120)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label="%d file(s)" % len(paths)))
    window.add(area)
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                         [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)
    uris = [GLib.filename_to_uri(os.path.abspath(p), None) for p in paths]

    def said(text):
        print(text, flush=True)

    def data_get(widget, context, data, info, time):
        data.set_uris(uris)
        said("drag-data-get")

    area.connect("drag-begin", lambda *a: said("drag-begin"))
    area.connect("drag-data-get", data_get)
    area.connect("drag-end", lambda *a: said("drag-end"))
    window.connect("destroy", Gtk.main_quit)
    window.move(0, 0)
    window.show_all()
    Gtk.main()
    return 0


def windows_with(pid, name):
    """The top-level windows of the program that hold a control of this object name."""
    app = find_app(pid)
    if app is None:
        return []
    app.clear_cache()
    found = []
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        nodes = {}
        find_named(window, {name}, nodes)
        if name in nodes:
            found.append(window)
    return found


def wait_for(what, timeout, probe):
    """probe() until it returns something other than None; Failed after timeout."""
    start, last = time.monotonic(), None
    while time.monotonic() - start < timeout:
        try:
            got = probe()
        except Exception as e:  # a window half built answers with errors
            got, last = None, e
        if got is not None:
            return got
        time.sleep(0.1)
    raise Failed(f"{what}: not within {timeout} s" + (f" ({last})" if last else ""))


def read_list(window, files):
    """The list window's rows (name, verdict) and summary once every file is done."""
    nodes = {}
    find_named(window, {RUN_STATE, "lblSummary", "tblFiles"}, nodes)
    if len(nodes) < 3:
        return None
    nodes[RUN_STATE].clear_cache()
    done = RUN_DONE.match(nodes[RUN_STATE].get_name())
    if not done or int(done.group(1)) != files:
        return None
    table = nodes["tblFiles"]
    table.clear_cache()
    rows = [tuple(cells) for cells in table_cells(table, (NAME, VERDICT))]
    nodes["lblSummary"].clear_cache()
    return rows, nodes["lblSummary"].get_name(), nodes


def source_said(log_path):
    """What the drag source told, on one line."""
    with open(log_path, errors="replace") as f:
        return " ".join(f.read().split())


def xdotool(*args):
    # A search that waits for a window that never comes fails instead of hanging.
    try:
        return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                              check=True, timeout=20).stdout
    except subprocess.TimeoutExpired:
        raise Failed(f"xdotool {' '.join(map(str, args))}: no answer within 20 s")


def geometry(wid):
    shell = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell",
                                                        wid).split())
    return int(shell["X"]), int(shell["Y"]), int(shell["WIDTH"]), int(shell["HEIGHT"])


def visible_window(pid):
    wids = xdotool("search", "--sync", "--onlyvisible", "--pid", pid).split()
    return wids[-1]


class Check:
    def __init__(self, args):
        self.args = args
        self.Atspi = atspi()
        self.failures = 0

    def result(self, ok, text):
        self.failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {text}", flush=True)

    def check_list(self):
        folder = os.path.join(self.args.work, "release")
        os.makedirs(folder)
        names = ["file%02d.dat" % i for i in range(1, 13)]
        lines = []
        for i, name in enumerate(names):
            data = os.urandom(4096 + i * 3001)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
            lines.append(f"{hashlib.sha256(data).hexdigest()}  {name}\n")
        with open(os.path.join(folder, "SHA256SUMS"), "w") as f:
            f.writelines(lines)
        corrupted, missing = names[4], names[8]
        with open(os.path.join(folder, corrupted), "r+b") as f:
            f.seek(100)
            byte = f.read(1)
            f.seek(100)
            f.write(bytes([byte[0] ^ 0x01]))
        os.remove(os.path.join(folder, missing))

        proc = subprocess.Popen([self.args.quorbix, "--check", "SHA256SUMS"], cwd=folder,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            def probe():
                windows = windows_with(proc.pid, "tblFiles")
                return read_list(windows[0], 12) if windows else None

            rows, summary, _ = wait_for("--check SHA256SUMS read to its end", 30, probe)
            want = {n: "一致" for n in names}
            want[corrupted], want[missing] = "不一致", "缺失"
            seen = dict(rows)
            counts = {v: sum(1 for r in rows if r[1] == v) for v in ("一致", "不一致", "缺失")}
            self.result(len(rows) == 12 and seen == want,
                        f"--check SHA256SUMS, table cells: 一致 ×{counts['一致']}, "
                        f"不一致 ×{counts['不一致']} ({corrupted}), 缺失 ×{counts['缺失']} "
                        f"({missing}), {len(rows)} rows" +
                        ("" if seen == want else f"; seen {rows}"))
            self.result(summary == "12 个文件：10 一致，1 不一致，1 缺失", f"summary line: {summary}")
            self.save_list(proc, folder)
        finally:
            stop(proc)

    def save_list(self, proc, folder):
        """"保存为…" through its dialog; sha256sum -c takes what it wrote."""
        saved = os.path.join(folder, "saved.sha256")
        save = {}
        find_named(windows_with(proc.pid, "cmdSave")[0], {"cmdSave"}, save)
        self.Atspi.Action.do_action(save["cmdSave"], 0)
        # Two files failed their check: it asks first; the values as read.
        try:
            question = wait_for("the question before saving", 10,
                                lambda: windows_with(proc.pid, "cmdChoice(1)") or None)
        except Failed as e:
            self.result(False, f"保存为…: {e}")
            return
        choice = {}
        find_named(question[0], {"cmdChoice(1)"}, choice)
        self.result(True, f"保存为… asks first: {question[0].get_name() or 'a question'}")
        self.Atspi.Action.do_action(choice["cmdChoice(1)"], 0)

        # The dialog opens with its file name field focused.
        def dialog():
            wids = xdotool("search", "--onlyvisible", "--pid", proc.pid).split()
            return wids if len(wids) >= 2 else None
        try:
            wait_for("the save dialog", 10, dialog)
            time.sleep(0.5)
            xdotool("key", "--clearmodifiers", "ctrl+a")
            xdotool("type", "--delay", "5", saved)
            xdotool("key", "Return")
            wait_for("the saved list", 10, lambda: True if os.path.exists(saved) else None)
        except (Failed, subprocess.CalledProcessError) as e:
            self.result(False, f"保存为…: {e}")
            return
        check = subprocess.run(["sha256sum", "-c", "saved.sha256"], cwd=folder,
                               capture_output=True, text=True)
        with open(saved) as f:
            count = len(f.readlines())
        self.result(check.returncode == 0 and count == 11,
                    f"保存为… wrote {count} lines; sha256sum -c: exit {check.returncode}" +
                    ("" if check.returncode == 0 else f": {check.stdout}{check.stderr}"))

    def drag(self, paths, target):
        """Drags paths from a GTK window onto the middle of target with the pointer."""
        log = open(os.path.join(self.args.work, "drag.log"), "w")
        env = dict(os.environ, GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        source = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--drag-source",
                                   *paths], stdout=log, stderr=subprocess.STDOUT, env=env)
        try:
            wid = visible_window(source.pid)
            tx, ty, tw, th = geometry(target)
            sx, sy, sw, sh = geometry(wid)
            if sx < tx + tw and tx < sx + sw and sy < ty + th and ty < sy + sh:
                xdotool("windowmove", "--sync", wid, 0, 0)
                sx, sy, sw, sh = geometry(wid)
            xdotool("windowactivate", "--sync", wid)
            x0, y0 = sx + sw // 2, sy + sh // 2
            x1, y1 = tx + tw // 2, ty + th // 2
            xdotool("mousemove", "--sync", x0, y0)
            time.sleep(0.3)
            xdotool("mousedown", 1)
            steps = 30
            for i in range(1, steps + 1):
                xdotool("mousemove", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
                time.sleep(0.03)
            # The target answers each position; let it settle before the drop.
            time.sleep(0.3)
            xdotool("mousemove", x1 + 2, y1 + 2)
            time.sleep(0.3)
            xdotool("mouseup", 1)
            # The target fetches the files from the source after the drop.
            try:
                wait_for("the end of the drag", 5,
                         lambda: True if "drag-end" in source_said(log.name) else None)
            except Failed:
                pass
        finally:
            stop(source)
            log.close()
        return source_said(log.name)

    def drops(self):
        folder = os.path.join(self.args.work, "drops")
        os.makedirs(folder)
        paths = []
        for i, name in enumerate(("photo 1.jpg", "photo 2.jpg", "说明.txt")):
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(os.urandom(1000 + i))
            paths.append(path)
        single = os.path.join(self.args.work, "single.iso")
        with open(single, "wb") as f:
            data = os.urandom(300000)
            f.write(data)
        md5 = hashlib.md5(data).hexdigest()

        ini = os.path.join(os.environ["XDG_CONFIG_HOME"], "quorbix", "Set.ini")
        os.makedirs(os.path.dirname(ini), exist_ok=True)
        with open(ini, "w") as f:
            f.write("[Set]\nAlwaysOnTop=1\n")
        proc = subprocess.Popen([self.args.quorbix], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            main = visible_window(proc.pid)
            wait_for("the main window on the accessibility bus", 15,
                     lambda: windows_with(proc.pid, "txtMd5") or None)

            said = self.drag(paths, main)
            try:
                rows = wait_for("a file list window with three rows done", 15, lambda: (
                    lambda w: read_list(w[0], 3) if w else None)(
                        windows_with(proc.pid, "tblFiles")))[0]
                names = sorted(r[0] for r in rows)
                self.result(names == sorted(os.path.basename(p) for p in paths),
                            f"a drag of three files onto the main window opened a file list "
                            f"of {names}")
            except Failed as e:
                self.result(False, f"a drag of three files: {e}; the source said: {said}")

            # The list stands aside; the main window takes the next drop.
            for wid in xdotool("search", "--onlyvisible", "--pid", proc.pid).split():
                if wid != main:
                    xdotool("windowminimize", "--sync", wid)
            said = self.drag([single], main)

            def shown():
                nodes = {}
                find_named(windows_with(proc.pid, "txtMd5")[0], {"txtMd5"}, nodes)
                field = nodes["txtMd5"]
                text = self.Atspi.Text.get_text(field, 0, -1).strip().lower()
                return text if text == md5 else None
            try:
                wait_for("the main window showing the file's MD5", 15, shown)
                lists = len(windows_with(proc.pid, "tblFiles"))
                self.result(lists == 1, f"a drag of one file filled the main window (MD5 {md5}), "
                                        f"list windows open: {lists}")
            except Failed as e:
                self.result(False, f"a drag of one file: {e}; the source said: {said}")
        finally:
            stop(proc)
            os.remove(ini)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--drag-source":
        return drag_source(sys.argv[2:])
    p = argparse.ArgumentParser()
    p.add_argument("--quorbix", required=True)
    p.add_argument("--work", required=True)
    args = p.parse_args()
    check = Check(args)
    for step in (check.check_list, check.drops):
        try:
            step()
        except (Failed, subprocess.CalledProcessError, OSError) as e:
            check.result(False, f"{step.__name__}: {e}")
    print(f"{check.failures} failed" if check.failures else "all checks hold")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
