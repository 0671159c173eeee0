#!/usr/bin/env bash
# Sets up a fresh machine, builds everything with the CI settings (warnings are errors) and runs
# every test binary, each under the environment's locale and under ru_RU.UTF-8.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/run-checks.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci --parallel "$(nproc)"
