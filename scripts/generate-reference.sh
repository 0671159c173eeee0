#!/usr/bin/env bash
# Writes docs/reference again from the packaged element vocabulary and the function table (run it
# after changing either; the app tests fail while the committed copy differs).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset ci >/dev/null
cmake --build --preset ci --target quorl_reference_docs
./build/ci/app/quorl_reference_docs docs/reference
