"""Checks the verdict marks of the real window against lists as publishers ship them.

Run by scripts/check-verdicts.sh inside its virtual display and session bus.
Each case is a folder holding a file and the lists (or a paste) a user meets
beside a download; the window is started on the file and its value fields
are read over the accessibility bus, as a screen reader hears them: the
field's name says the algorithm and the verdict ("SHA256哈希值：与 SHA256SUMS
一致"). A good file must read "一致" wherever a list names it, a corrupted one
"不一致", a file no list names no verdict at all; and no good file may ever
read "不一致". Prints one line per case and exits 1 when any case fails.
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import time
import zlib

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from atspi_app import RUN_DONE, RUN_STATE, find_app, stop  # noqa: E402

FIELDS = ("txtMd5", "txtSha1", "txtCrc32")
NAME = "distro-13.2-amd64-netinst.iso"


def digest(algorithm, data):
    if algorithm == "crc32":
        return format(zlib.crc32(data) & 0xFFFFFFFF, "08x")
    if algorithm == "sm3":
        out = subprocess.run(["openssl", "dgst", "-sm3", "-r"], input=data,
                             capture_output=True, check=True).stdout
        return out.split()[0].decode()
    if algorithm == "sha512-256":
        return hashlib.new("sha512_256", data).hexdigest()
    return hashlib.new(algorithm.replace("-", "_"), data).hexdigest()


def pgp(body):
    return ("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + body +
            "-----BEGIN PGP SIGNATURE-----\n\niQIzBAEBCAAdFiEE\n=abcd\n"
            "-----END PGP SIGNATURE-----\n")


def cases(good):
    """(name, lists {file: text}, paste, {field: (algorithm label, list name)})."""
    d = {a: digest(a, good) for a in (
        "md5", "sha1", "sha256", "sha512", "sha224", "sha384", "sha512-256", "sha3-256",
        "sha3-512", "blake2b", "blake2s", "sm3", "crc32")}
    d["blake2b"] = hashlib.blake2b(good).hexdigest()
    d["blake2s"] = hashlib.blake2s(good).hexdigest()
    n = NAME
    sha = "txtSha1"
    return [
        ("Debian SHA256SUMS", {"SHA256SUMS": f"{d['sha256']}  {n}\n{'0' * 64}  other.iso\n"},
         None, {sha: ("SHA256", "SHA256SUMS")}),
        ("Debian SHA512SUMS", {"SHA512SUMS": f"{d['sha512']}  {n}\n"}, None,
         {sha: ("SHA512", "SHA512SUMS")}),
        ("Ubuntu binary marker", {"SHA256SUMS": f"{d['sha256']} *{n}\n"}, None,
         {sha: ("SHA256", "SHA256SUMS")}),
        ("Fedora CHECKSUM, clear-signed BSD lines",
         {"Fedora-Workstation-41-1.4-x86_64-CHECKSUM":
          pgp(f"# {n}: {len(good)} bytes\nSHA256 ({n}) = {d['sha256']}\n")}, None,
         {sha: ("SHA256", "Fedora-Workstation-41-1.4-x86_64-CHECKSUM")}),
        ("Linux Mint sha256sum.txt", {"sha256sum.txt": f"{d['sha256']} *{n}\n"}, None,
         {sha: ("SHA256", "sha256sum.txt")}),
        ("Arch b2sums.txt", {"b2sums.txt": f"{d['blake2b']}  {n}\n"}, None,
         {sha: ("BLAKE2b-512", "b2sums.txt")}),
        ("FreeBSD CHECKSUM.SHA512",
         {"CHECKSUM.SHA512-FreeBSD-14.1-RELEASE-amd64": f"SHA512 ({n}) = {d['sha512']}\n"}, None,
         {sha: ("SHA512", "CHECKSUM.SHA512-FreeBSD-14.1-RELEASE-amd64")}),
        ("OpenBSD SHA256", {"SHA256": f"SHA256 ({n}) = {d['sha256']}\n"}, None,
         {sha: ("SHA256", "SHA256")}),
        ("release tool checksums.txt, SHA-256",
         {"tool_1.2.3_checksums.txt": f"{d['sha256']}  {n}\n"}, None,
         {sha: ("SHA256", "tool_1.2.3_checksums.txt")}),
        ("Node SHASUMS256.txt", {"SHASUMS256.txt": f"{d['sha256']}  {n}\n"}, None,
         {sha: ("SHA256", "SHASUMS256.txt")}),
        ("checksums.txt holding SHA3-256", {"checksums.txt": f"{d['sha3-256']}  {n}\n"}, None,
         {sha: ("SHA3-256", "checksums.txt")}),
        ("checksums.txt holding BLAKE2b-512", {"checksums.txt": f"{d['blake2b']}  {n}\n"}, None,
         {sha: ("BLAKE2b-512", "checksums.txt")}),
        ("CHECKSUMS holding SHA-512/256", {"CHECKSUMS": f"{d['sha512-256']}  {n}\n"}, None,
         {sha: ("SHA512/256", "CHECKSUMS")}),
        ("per-file .sha256, bare digest, BOM and CR LF",
         {n + ".sha256": "\ufeff" + d["sha256"].upper() + "\r\n"}, None,
         {sha: ("SHA256", n + ".sha256")}),
        ("per-file .md5 bare", {n + ".md5": d["md5"] + "\n"}, None,
         {"txtMd5": ("MD5", n + ".md5")}),
        ("per-file .sha512sum", {n + ".sha512sum": f"{d['sha512']}  {n}\n"}, None,
         {sha: ("SHA512", n + ".sha512sum")}),
        ("OpenSSL 3 dgst line", {n + ".sha256": f"SHA2-256({n})= {d['sha256']}\n"}, None,
         {sha: ("SHA256", n + ".sha256")}),
        ("openssl dgst -sha3-256", {n + ".sha3-256": f"SHA3-256({n})= {d['sha3-256']}\n"}, None,
         {sha: ("SHA3-256", n + ".sha3-256")}),
        ("openssl dgst -sha512-256",
         {n + ".sha512-256": f"SHA2-512/256({n})= {d['sha512-256']}\n"}, None,
         {sha: ("SHA512/256", n + ".sha512-256")}),
        ("openssl dgst -sm3", {"SM3SUMS": f"SM3({n})= {d['sm3']}\n"}, None,
         {sha: ("SM3", "SM3SUMS")}),
        ("BSD tag BLAKE2s", {"CHECKSUMS": f"BLAKE2s ({n}) = {d['blake2s']}\n"}, None,
         {sha: ("BLAKE2s-256", "CHECKSUMS")}),
        ("Gentoo DIGESTS", {n + ".DIGESTS": f"# SHA512 HASH\n{d['sha512']}  {n}\n"
                            f"# WHIRLPOOL HASH\n{'1' * 128}  {n}\n"}, None,
         {sha: ("SHA512", n + ".DIGESTS")}),
        ("SFV", {"disc.sfv": f"; made by a tool\n{n} {d['crc32'].upper()}\n"}, None,
         {"txtCrc32": ("CRC32", "disc.sfv")}),
        ("MD5 and SHA-256 lists together",
         {"MD5SUMS": f"{d['md5']}  {n}\n", "SHA256SUMS": f"{d['sha256']}  {n}\n"}, None,
         {"txtMd5": ("MD5", "MD5SUMS"), sha: ("SHA256", "SHA256SUMS")}),
        ("a list of other files only", {"SHA256SUMS": f"{d['sha256']}  other.iso\n"}, None, {}),
        ("no list", {}, None, {}),
        ("pasted SHA3-256 digest", {}, d["sha3-256"], {sha: ("SHA3-256", "")}),
        ("pasted b2sum line", {}, f"{d['blake2b']}  {n}", {sha: ("BLAKE2b-512", "")}),
        ("pasted OpenSSL 3 line", {}, f"SHA2-256({n})= {d['sha256']}", {sha: ("SHA256", "")}),
        ("pasted SFV line", {}, f"{n} {d['crc32']}", {"txtCrc32": ("CRC32", "")}),
        ("pasted SHA-224", {}, d["sha224"], {sha: ("SHA224", "")}),
    ]


def named_nodes(node, out, depth=0):
    """Every node under node by its object name (the accessible description)."""
    if node is None or depth > 40:
        return
    try:
        description = node.get_description()
        if description:
            out[description] = node
        for i in range(node.get_child_count()):
            named_nodes(node.get_child_at_index(i), out, depth + 1)
    except GLib.Error:
        pass


def verdict_of(field_name):
    """(list name or "" for the clipboard, match) from a field's spoken name."""
    if "：" not in field_name:
        return None
    said = field_name.split("：", 1)[1].split("。")[0]
    if said.startswith("与剪贴板"):
        return ("", said == "与剪贴板一致")
    if said.startswith("与 ") and (said.endswith(" 一致") or said.endswith(" 不一致")):
        match = said.endswith(" 一致")
        return (said[2:-3] if match else said[2:-4], match)
    return None


def read_window(pid):
    app = find_app(pid)
    if app is None:
        return None
    app.clear_cache()
    nodes = {}
    named_nodes(app, nodes)
    if not all(f in nodes for f in FIELDS) or "lblMain(1)" not in nodes:
        return None
    seen = {}
    for row, field in enumerate(FIELDS):
        label = "lblMain(%d)" % row
        seen[field] = (nodes[label].get_name(), verdict_of(nodes[field].get_name()),
                       Atspi.Text.get_text(nodes[field], 0, -1))
    seen["done"] = RUN_STATE in nodes and RUN_DONE.match(nodes[RUN_STATE].get_name()) is not None
    return seen


def expected_state(expected, good):
    """What each field must say: a verdict where a list or paste names it."""
    want = {}
    for field in FIELDS:
        if field in expected:
            label, listed = expected[field]
            # A corrupted file matches no algorithm: a digest that did not
            # name one stays on the row's first of its length.
            want[field] = (label if good else None, (listed, good))
        else:
            want[field] = (None, None)
    return want


def matches(seen, want):
    for field in FIELDS:
        label, verdict = want[field]
        if seen[field][1] != verdict:
            return False
        if label is not None and seen[field][0] != label:
            return False
    return True


def run_case(args, index, case, good_bytes, corrupted):
    name, lists, paste, expected = case
    folder = os.path.join(args.work, "case%02d%s" % (index, "c" if corrupted else "g"))
    os.makedirs(folder)
    data = bytearray(good_bytes)
    if corrupted:
        data[len(data) // 2] ^= 0x01
    path = os.path.join(folder, NAME)
    with open(path, "wb") as f:
        f.write(data)
    for list_name, text in lists.items():
        with open(os.path.join(folder, list_name), "w", encoding="utf-8", newline="") as f:
            f.write(text)
    want = expected_state(expected, not corrupted)
    proc = subprocess.Popen([args.quorbix, path], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    seen = None
    try:
        start = time.monotonic()
        pasted = paste is None
        while time.monotonic() - start < args.timeout:
            time.sleep(0.1)
            try:
                seen = read_window(proc.pid)
            except GLib.Error:
                seen = None
            if seen is None or not seen["done"] and not pasted:
                continue
            if not pasted:
                # The values are shown: the user pastes the digest.
                subprocess.run(["xclip", "-selection", "clipboard"], input=paste.encode(),
                               check=True)
                wid = subprocess.run(["xdotool", "search", "--sync", "--pid", str(proc.pid),
                                      "--onlyvisible", "--class", "quorbix"],
                                     capture_output=True, text=True).stdout.split()
                if wid:
                    subprocess.run(["xdotool", "windowactivate", "--sync", wid[-1]],
                                   check=False)
                    subprocess.run(["xdotool", "key", "--window", wid[-1], "ctrl+v"],
                                   check=False)
                pasted = True
                continue
            if matches(seen, want):
                # Held a moment later too: no mark comes and goes.
                time.sleep(0.3)
                seen = read_window(proc.pid) or seen
                if matches(seen, want):
                    return True, seen
    finally:
        stop(proc)
    return False, seen


def describe(seen):
    if seen is None:
        return "no window read"
    parts = []
    for field in FIELDS:
        label, verdict, _ = seen[field]
        if verdict is None:
            parts.append(f"{label}: no mark")
        else:
            listed, match = verdict
            parts.append(f"{label}: {'一致' if match else '不一致'} "
                         f"({listed or 'clipboard'})")
    return "; ".join(parts)


def check_new_items(args):
    """Each algorithm added to the SHA menu gives what its own tool gives: openssl dgst,
    b3sum and xxhsum (the last word of the tool's first line, as `--tag` prints it, or its
    first word)."""
    items = [(index, ["openssl", "dgst", "-" + name, "-r"]) for index, name in
             [(4, "sha224"), (5, "sha512-256"), (6, "sha3-256"), (7, "sha3-384"),
              (8, "sha3-512"), (9, "blake2b512"), (10, "blake2s256"), (11, "sm3")]]
    items += [(12, ["b3sum", "--no-names"]), (13, ["xxhsum", "-H3", "--tag"]),
              (14, ["xxhsum", "-H2", "--tag"])]
    path = os.path.join(args.work, "big.bin")
    with open(path, "wb") as f:
        chunk = os.urandom(1 << 20)
        for i in range(args.big_mb):
            f.write(chunk[i % 251:] + chunk[:i % 251])
    ini = os.path.join(os.environ["XDG_CONFIG_HOME"], "quorbix", "Set.ini")
    os.makedirs(os.path.dirname(ini), exist_ok=True)
    failures = 0
    for index, tool in items:
        name = " ".join(word for word in tool if word not in ("-r", "--tag", "--no-names"))
        if shutil.which(tool[0]) is None:
            print(f"skip menu item {index}: {tool[0]} is not installed", flush=True)
            continue
        words = subprocess.run(tool + [path], capture_output=True, text=True,
                               check=True).stdout.split()
        want = (words[-1] if "--tag" in tool else words[0]).upper()
        with open(ini, "w") as f:
            f.write(f"[Set]\nSHAHashType={index}\nAlwaysOnTop=0\n")
        proc = subprocess.Popen([args.quorbix, path], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        got, start = "", time.monotonic()
        try:
            while time.monotonic() - start < args.timeout + args.big_mb / 50:
                time.sleep(0.2)
                try:
                    seen = read_window(proc.pid)
                except GLib.Error:
                    seen = None
                if seen and seen["done"]:
                    got = seen["txtSha1"][2]
                    break
        finally:
            proc.terminate()
            proc.wait()
        ok = got == want
        failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} menu item {index} over {args.big_mb} MiB "
              f"= {name}" + ("" if ok else f": {got!r} != {want}"), flush=True)
    os.remove(ini)
    os.remove(path)
    return failures


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--quorbix", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--timeout", type=float, default=15)
    p.add_argument("--big-mb", type=int, default=1024)
    args = p.parse_args()
    good = os.urandom(3 << 20)
    failures = 0
    for index, case in enumerate(cases(good)):
        for corrupted in (False, True):
            ok, seen = run_case(args, index, case, good, corrupted)
            failures += not ok
            kind = "corrupted" if corrupted else "good"
            print(f"{'ok  ' if ok else 'FAIL'} {case[0]}, {kind} file: {describe(seen)}",
                  flush=True)
        shutil.rmtree(os.path.join(args.work, "case%02dg" % index), ignore_errors=True)
        shutil.rmtree(os.path.join(args.work, "case%02dc" % index), ignore_errors=True)
    if args.big_mb > 0:
        failures += check_new_items(args)
    print(f"{failures} failed" if failures else "all cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
