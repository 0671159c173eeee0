#!/usr/bin/env bash
# Runs every source check under scripts/checks/ (each an executable script that exits non-zero and
# says why when the tree breaks a rule). Called by scripts/test.sh before the build.
set -euo pipefail
cd "$(dirname "$0")/.."
failed=0
for check in scripts/checks/*; do
    [ -x "$check" ] || continue
    if ! "$check"; then
        echo "[checks] $(basename "$check") failed"
        failed=1
    fi
done
exit $failed
