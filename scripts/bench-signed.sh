#!/usr/bin/env bash
# Launch to values in the real window for a file beside a signed SHA256SUMS
# against the same file beside the same list unsigned: the signature is
# checked beside the passes and must not hold up the values.
#   scripts/bench-signed.sh [FILE]   (default: 2 GiB of random bytes in /tmp, made once)
# Medians of 3 rounds, the two cases interleaved, on a cached file; the bar:
#   - signed / unsigned <= 1.03
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/bench-lib.sh
. scripts/bench-lib.sh

if [ "${1:-}" != "--inside" ]; then
    scripts/install-deps.sh openbox at-spi2-core dbus gir1.2-atspi-2.0 python3-gi bc gnupg
    file=${1:-}
    if [ -z "$file" ]; then
        file=/tmp/quorbix-bench-2g.bin
        random_file "$file" 2147483648
    fi
    file=$(realpath "$file")
    quorbix=$(build_quorbix "${BUILD_DIR:-build/bench}")
    echo "CPU: $(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1), nproc $(nproc)"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" --inside "$file" "$quorbix"
fi

file=$2 quorbix=$3
start_desktop
cat "$file" >/dev/null
md5=$(md5sum "$file" | cut -d' ' -f1)
sha256=$(sha256sum "$file" | cut -d' ' -f1)
crc32=$(rhash --crc32 --printf '%c' "$file")
# Two folders, each with a link to the file and the same SHA256SUMS; one also
# with SHA256SUMS.gpg by a key in the user's keyring.
export GNUPGHOME="$work/gnupg"
mkdir -m 700 "$GNUPGHOME"
gpg --batch --passphrase '' --quick-gen-key 'Bench Signer <bench@example.org>' ed25519 sign never \
    >/dev/null 2>&1
for case in unsigned signed; do
    mkdir "$work/$case"
    ln -s "$file" "$work/$case/image.iso"
    echo "$sha256  image.iso" >"$work/$case/SHA256SUMS"
done
gpg --batch -o "$work/signed/SHA256SUMS.gpg" --detach-sign "$work/signed/SHA256SUMS" 2>/dev/null

"$python" - "$work" "$quorbix" "$md5" "$sha256" "$crc32" >"$work/times" <<'PY'
import os, runpy, sys, types
sys.path.insert(0, "scripts")
# The window benchmark's timing, run as a module of this one (its name has a dash).
bench_window = runpy.run_path("scripts/bench-window.py")
work, quorbix, md5, sha256, crc32 = sys.argv[1:6]
args = types.SimpleNamespace(work=work, quorbix=quorbix, md5=md5, sha1=sha256, crc32=crc32,
                             poll_ms=25, timeout=120)
bench = bench_window["Bench"](args)
bench.quorbix(os.path.join(work, "unsigned", "image.iso"))  # untimed first launch
for _ in range(3):
    for case in ("unsigned", "signed"):
        print(case, f"{bench.quorbix(os.path.join(work, case, 'image.iso')):.3f}", flush=True)
PY
cat "$work/times"
m_u=$(median unsigned) m_s=$(median signed)
printf '%-40s %8.3f s\n' "quorbix window, unsigned SHA256SUMS" "$m_u" \
    "quorbix window, signed SHA256SUMS" "$m_s"
printf 'signed / unsigned    %s  (<= 1.03: %s)\n' "$(ratio "$m_s" "$m_u")" \
    "$(verdict "$m_s" "<=" "1.03 * $m_u")"
