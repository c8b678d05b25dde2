"""Times the file list window on a folder against the command-line tools.

Run by scripts/bench-list.sh inside its virtual display and session bus. One
process launches every program; the window's time runs from its launch to
the accessibility event that first shows its run state (the hidden label
lblRunState) reading every file done (the label is also read once when the
window appears, and every
--poll-ms, 200 by default, in case an event is missed). Before the
timed rounds an untimed launch on a small folder brings the program into
memory, and its table's cells, read over the accessibility bus, must hold
each file's MD5, SHA-256 and CRC-32. Prints one line per run on stdout,
"LABEL SECONDS"; progress and failures go to stderr.
"""

import argparse
import hashlib
import os
import subprocess
import sys
import time
import zlib

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from atspi_app import (RUN_DONE, RUN_STATE, Failed, find_app, find_named,  # noqa: E402
                       show_log_tail, stop, table_cells)

NAME, MD, SHA, CRC = 0, 3, 4, 5


# A QLabel's text change arrives as a change of its accessible name. A change
# made before the window shows sends none, and a small folder can be done by
# then: so the label is also read when the window's first event arrives.
EVENTS = ("object:property-change:accessible-name", "window:activate", "window:create")


class Watch:
    """One launch, while the main loop waits for its run state to read done."""

    def __init__(self, proc, start):
        self.proc, self.start = proc, start
        self.nodes, self.said = {}, ""
        self.seconds = self.done = self.failure = None
        self.by_check = self.looked = False


class Bench:
    def __init__(self, args):
        self.args = args
        self.loop = GLib.MainLoop()
        self.watch = None
        # Events rather than a poll: reading the tree every few milliseconds
        # took CPU from the program timed, with two cores to share.
        self.listener = Atspi.EventListener.new(self.on_event)
        for event in EVENTS:
            self.listener.register(event)

    def close(self):
        for event in EVENTS:
            self.listener.deregister(event)

    def window(self, folder, files, inspect=None, program=None):
        """Seconds from `quorbix folder` to its run state reading every file done, and the
        time the state says the window took by its own clock (from the start of its walk)."""
        log = open(os.path.join(self.args.work, "quorbix.log"), "w")
        start = time.monotonic()
        proc = subprocess.Popen([program or self.args.quorbix, folder], stdout=log,
                                stderr=subprocess.STDOUT)
        watch = self.watch = Watch(proc, start)
        check = GLib.timeout_add(max(1, round(self.args.poll_ms)), self.check)
        try:
            self.loop.run()
            if watch.failure is not None:
                raise watch.failure
            done = watch.done
            if watch.by_check:
                print(f"(no event showed the end; the {self.args.poll_ms:g} ms poll saw it)",
                      file=sys.stderr)
            if int(done.group(1)) != files:
                raise Failed(f"quorbix read {done.group(1)} files of {files}")
            if inspect:
                if "tblFiles" not in watch.nodes:
                    self.find(watch)
                if "tblFiles" not in watch.nodes:
                    raise Failed("quorbix's file table is not on the accessibility bus")
                inspect(watch.nodes["tblFiles"])
            return watch.seconds, int(done.group(2)) / 1000
        finally:
            GLib.source_remove(check)
            self.watch = None
            stop(proc)
            log.close()

    def on_event(self, event):
        watch = self.watch
        if watch is None or watch.done or watch.failure:
            return
        try:
            if event.source.get_process_id() != watch.proc.pid:
                return
            if not event.type.startswith("window:"):
                event.source.clear_cache()
                if self.saw(watch, event.source.get_name()):
                    return
            # The program's first event, or a window event, means its window
            # is up (activation comes tens of ms after the first change): read
            # the line, looking it up the first time.
            if event.type.startswith("window:") or not watch.looked:
                watch.looked = True
                self.read_label(watch)
        except GLib.Error:
            pass  # gone, or not answering yet: the next event or check sees it
        except Exception as e:  # the main loop would only print it
            self.fail(watch, e)

    def check(self):
        """The fallback, every --poll-ms: the program still running, the time
        not up, and the run state read in case an event was missed."""
        watch = self.watch
        if watch is None or watch.done or watch.failure:
            return True
        try:
            if watch.proc.poll() is not None:
                raise Failed(f"quorbix ended (exit {watch.proc.returncode}) "
                             "before every file was done")
            if time.monotonic() - watch.start > self.args.timeout:
                raise Failed(f"quorbix said {watch.said!r} after {self.args.timeout} s")
            if self.read_label(watch):
                watch.by_check = True
        except Exception as e:
            self.fail(watch, e)
        return True

    def find(self, watch):
        """The run state and the table, looked up in the program's tree."""
        app = find_app(watch.proc.pid)
        if app is not None:
            app.clear_cache()
            find_named(app, {RUN_STATE, "tblFiles"}, watch.nodes)

    def read_label(self, watch):
        """Reads the run state, finding it first; True when that read saw the end."""
        try:
            if RUN_STATE not in watch.nodes:
                self.find(watch)
            if RUN_STATE not in watch.nodes:
                return False
            label = watch.nodes[RUN_STATE]
            label.clear_cache()
            watch.said = label.get_name() or ""
            return self.saw(watch, watch.said)
        except GLib.Error:
            watch.nodes, watch.said = {}, ""
            return False

    def saw(self, watch, text):
        """Takes the time and ends the wait when text is the run state reading done."""
        done = RUN_DONE.match(text or "")
        if watch.done or not done:
            return False
        watch.seconds = time.monotonic() - watch.start
        watch.done = done
        self.loop.quit()
        return True

    def fail(self, watch, error):
        if watch.failure is None:
            watch.failure = error
        self.loop.quit()

    def tool(self, cmd):
        start = time.monotonic()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
        return time.monotonic() - start

    def every_file(self, tool, folder):
        # Over every file, as a user types it: the tool as few times as xargs
        # needs.
        script = 'find "$1" -type f -print0 | xargs -0 ' + tool + " >/dev/null"
        return self.tool(["bash", "-c", script, "-", folder])


def sample_folder(work):
    """A small folder and, per file name, its MD5, SHA-256 and CRC-32."""
    folder = os.path.join(work, "sample")
    os.makedirs(folder)
    expected = {}
    for i in range(20):
        data = os.urandom(i * 997)
        name = "s%02d.bin" % i
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        expected[name] = [hashlib.md5(data).hexdigest(), hashlib.sha256(data).hexdigest(),
                          format(zlib.crc32(data) & 0xFFFFFFFF, "08x")]
    return folder, expected


def check_cells(expected):
    def inspect(table):
        rows = table_cells(table, (NAME, MD, SHA, CRC))
        seen = {r[0]: [v.lower() for v in r[1:]] for r in rows}
        if seen != expected:
            wrong = sorted(n for n in set(seen) | set(expected) if seen.get(n) != expected.get(n))
            first = wrong[:1]
            raise Failed(f"the table's cells differ from md5/sha256/crc32 for {wrong[:3]}: "
                         f"{[seen.get(n) for n in first]} != {[expected.get(n) for n in first]}")
    return inspect


def report(label, seconds):
    print(f"{label} {seconds:.3f}", flush=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--quorbix", required=True)
    p.add_argument("--work", required=True, help="folder for the program's log and a sample")
    p.add_argument("--small", required=True, help="folder of 10,000 small files")
    p.add_argument("--large", required=True, help="folder of ten large files")
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--compare", help="another build's program, timed in every round too")
    p.add_argument("--sets", default="small,large", help="which folders to time, comma-separated")
    p.add_argument("--poll-ms", type=float, default=200,
                   help="how often the run state is read in case an event is missed")
    p.add_argument("--timeout", type=float, default=600)
    args = p.parse_args()
    bench = Bench(args)
    sets = []
    for label, folder in (("small", args.small), ("large", args.large)):
        if label not in args.sets.split(","):
            continue
        files = sum(len(f) for _, _, f in os.walk(folder))
        sets.append((label, folder, files))

    try:
        # Untimed first launch: starts the accessibility bus, brings the
        # libraries into memory, and proves the columns hold what is timed.
        Atspi.get_desktop(0).get_child_count()
        folder, expected = sample_folder(args.work)
        seconds, _ = bench.window(folder, len(expected), check_cells(expected))
        print(f"first launch on {len(expected)} files: {seconds:.3f} s, every cell right",
              file=sys.stderr)
        # Launch to "20/20" again, warm: what a window costs before its files.
        report("launch", bench.window(folder, len(expected))[0])

        for r in range(1, args.rounds + 1):
            for label, folder, files in sets:
                print(f"round {r} of {args.rounds}, {label} files", file=sys.stderr)
                report(f"{label}-rhash",
                       bench.tool(["rhash", "--md5", "--sha256", "--crc32", "-r", folder]))
                report(f"{label}-sha256sum", bench.every_file("sha256sum", folder))
                report(f"{label}-md5sum", bench.every_file("md5sum", folder))
                seconds, own = bench.window(folder, files)
                report(f"{label}-quorbix", seconds)
                report(f"{label}-own", own)
                if args.compare:
                    report(f"{label}-compare",
                           bench.window(folder, files, program=args.compare)[0])
    except (Failed, subprocess.CalledProcessError, OSError, GLib.Error) as e:
        print(f"bench-list: {e}", file=sys.stderr)
        show_log_tail(os.path.join(args.work, "quorbix.log"), "quorbix")
        return 1
    finally:
        bench.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
