"""Times launch to result of the checksum windows and the command-line tools.

Run by scripts/bench-window.sh inside its virtual display and session bus. One
process launches every program and polls the windows' value fields over the
accessibility bus, so a window's time runs from its launch to the poll that
first sees all three expected values. Prints one line per run on stdout,
"LABEL SECONDS"; progress and failures go to stderr.
"""

import argparse
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from atspi_app import Failed, find_app, show_log_tail, stop  # noqa: E402

# Subtrees that never hold a value field: walking them costs the busy
# program's main thread a call per control.
SKIPPED_ROLES = {
    Atspi.Role.MENU_BAR,
    Atspi.Role.MENU,
    Atspi.Role.TOOL_BAR,
    Atspi.Role.TABLE,
    Atspi.Role.SCROLL_BAR,
}
QUORBIX_FIELDS = {"txtMd5", "txtSha1", "txtCrc32"}


def showing_text_fields(node, wanted, out, depth=0):
    """Collects the showing text controls under node that wanted() accepts."""
    if node is None or depth > 40:
        return
    role = node.get_role()
    if role in SKIPPED_ROLES:
        return
    # The application object itself has no SHOWING state; below it, a hidden
    # control hides all it holds.
    if depth > 0 and not node.get_state_set().contains(Atspi.StateType.SHOWING):
        return
    if role in (Atspi.Role.TEXT, Atspi.Role.ENTRY) and wanted(node):
        out.append(node)
    for i in range(node.get_child_count()):
        showing_text_fields(node.get_child_at_index(i), wanted, out, depth + 1)


def field_text(node):
    return Atspi.Text.get_text(node, 0, -1).strip().lower()


class Bench:
    def __init__(self, args):
        self.args = args
        self.poll = args.poll_ms / 1000
        self.expected = {args.md5.lower(), args.sha1.lower(), args.crc32.lower()}

    def window(self, name, cmd, wanted, expected=None):
        """Seconds from launching cmd to its window showing every expected value."""
        expected = expected or self.expected
        log = open(os.path.join(self.args.work, name + ".log"), "w")
        start = time.monotonic()
        proc = subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT)
        try:
            fields, walked, shown = [], 0.0, set()
            while True:
                now = time.monotonic()
                if proc.poll() is not None:
                    raise Failed(f"{name} ended (exit {proc.returncode}) before showing its values")
                if now - start > self.args.timeout:
                    raise Failed(f"{name} showed {sorted(shown)} after {self.args.timeout} s, "
                                 f"not {sorted(expected)}")
                # Walk again while fields are missing, and now and then in case
                # a walk met the window half built.
                if len(fields) < len(expected) or now - walked > 1.0:
                    app = find_app(proc.pid)
                    found = []
                    if app is not None:
                        try:
                            app.clear_cache()
                            showing_text_fields(app, wanted, found)
                        except GLib.Error:
                            found = []
                    fields, walked = found, now
                try:
                    shown = {field_text(f) for f in fields}
                except GLib.Error:
                    fields, shown = [], set()
                if fields and expected <= shown:
                    return time.monotonic() - start
                time.sleep(self.poll)
        finally:
            stop(proc)
            log.close()

    def quorbix(self, path, expected=None):
        return self.window("quorbix", [self.args.quorbix, path],
                           lambda n: n.get_description() in QUORBIX_FIELDS, expected)

    def gtkhash(self, path, expected=None):
        # GtkHash hashes a file named on its command line as soon as it starts:
        # no press of its "Hash" button is needed. Its value fields have no
        # names; the functions it does not show are hidden, so every showing
        # text field is read.
        return self.window("gtkhash", ["gtkhash", "-f", "MD5", "-f", "SHA1", "-f", "CRC32", path],
                           lambda n: True, expected)

    def tool(self, cmd):
        start = time.monotonic()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
        return time.monotonic() - start

    def warm(self):
        subprocess.run(["cat", self.args.file], stdout=subprocess.DEVNULL, check=True)

    def evict_file(self):
        """Only the file's pages leave the cache: the programs, their libraries
        and the desktop that reads the window stay as a running desktop has them."""
        fd = os.open(self.args.file, os.O_RDONLY)
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)

    @staticmethod
    def drop_caches():
        os.sync()
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3")


def report(label, seconds):
    print(f"{label} {seconds:.3f}", flush=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--file", required=True)
    p.add_argument("--md5", required=True)
    p.add_argument("--sha1", required=True)
    p.add_argument("--crc32", required=True)
    p.add_argument("--quorbix", required=True)
    p.add_argument("--work", required=True, help="folder for the programs' logs")
    p.add_argument("--sample", required=True, help="small file for the untimed first launches")
    p.add_argument("--sample-digests", nargs=3, required=True, metavar=("MD5", "SHA1", "CRC32"))
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--cold", action="store_true")
    p.add_argument("--poll-ms", type=float, default=25)
    p.add_argument("--timeout", type=float, default=600)
    args = p.parse_args()
    bench = Bench(args)
    a = args.file

    try:
        # Untimed first launches: they start the accessibility bus and bring
        # both programs' libraries into memory, and prove the fields are found.
        sample = {d.lower() for d in args.sample_digests}
        Atspi.get_desktop(0).get_child_count()
        for name, run in (("quorbix", bench.quorbix), ("gtkhash", bench.gtkhash)):
            print(f"first launch of {name}: {run(args.sample, sample):.3f} s", file=sys.stderr)

        for r in range(1, args.rounds + 1):
            print(f"round {r} of {args.rounds}, warm", file=sys.stderr)
            bench.warm()
            report("md5sum", bench.tool(["md5sum", a]))
            report("rhash", bench.tool(["rhash", "--md5", "--sha1", "--crc32", a]))
            report("quorbix", bench.quorbix(a))
            report("gtkhash", bench.gtkhash(a))

        # Cold twice over: the whole page cache dropped, and the file alone evicted.
        colds = (("cold", "", bench.drop_caches), ("cold file", "file", bench.evict_file))
        for what, suffix, make_cold in colds if args.cold else ():
            for r in range(1, args.rounds + 1):
                print(f"round {r} of {args.rounds}, {what}", file=sys.stderr)
                make_cold()
                report(f"md5sum-cold{suffix}", bench.tool(["md5sum", a]))
                make_cold()
                report(f"quorbix-cold{suffix}", bench.quorbix(a))
                bench.warm()
                report(f"quorbix-warm{suffix}", bench.quorbix(a))
    except (Failed, subprocess.CalledProcessError, OSError) as e:
        print(f"bench-window: {e}", file=sys.stderr)
        for name in ("quorbix", "gtkhash"):
            show_log_tail(os.path.join(args.work, name + ".log"), name)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
