#!/usr/bin/env bash
# Sets up a fresh machine, builds the application and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quorl
exec ./build/release/app/quorl "$@"
