#!/usr/bin/env bash
# Sets up a fresh machine, checks the source rules, builds everything with the CI settings (warnings
# are errors) and runs every test binary, each under the environment's locale and under ru_RU.UTF-8;
# then builds the test binaries of the code that parses outside input or manages lifetimes with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them once more, so that a memory or
# lifetime fault fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/run-checks.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci --parallel "$(nproc)"

echo "[test] sanitizer stage"
cmake --preset ci-asan >/dev/null
cmake --build --preset ci-asan
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset ci-asan --parallel "$(nproc)"
