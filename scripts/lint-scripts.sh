#!/usr/bin/env bash
# Lints the project's own scripts: shellcheck over every shell script (each
# *.sh and every tracked file whose first line starts a shell: test.sh, run.sh,
# .ci/run), flake8 over scripts/*.py and mypy over the module they share,
# scripts/atspi_app.py (settings in setup.cfg). Fails on any finding.
#   scripts/lint-scripts.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --only shellcheck flake8 mypy

shell=()
while IFS= read -r -d '' file; do
    case $file in
    *.sh) shell+=("$file") ;;
    *) if head -n 1 "$file" | grep -qE '^#!.*\b(ba|da)?sh\b'; then shell+=("$file"); fi ;;
    esac
done < <(git ls-files -z --cached --others --exclude-standard)
# -x: the scripts source scripts/bench-lib.sh, which is checked with them.
shellcheck -x "${shell[@]}"
echo "lint-scripts: shellcheck: ${#shell[@]} shell scripts clean"

python=(scripts/*.py)
flake8 "${python[@]}"
echo "lint-scripts: flake8: ${#python[@]} Python scripts clean"
mypy scripts/atspi_app.py
