#!/usr/bin/env bash
# Sets up a fresh machine, checks the source rules, builds every target once with clang++, the
# AddressSanitizer and the UndefinedBehaviorSanitizer, warnings as errors (preset clang-asan), and
# runs every test once in that build, with the leak checker on: a test binary under
# ru_RU.UTF-8 (comma as the decimal separator), so that a memory or lifetime fault, or text that
# follows the C locale, fails the run; the tests registered once (the browser checks of the built
# sites, the fuzz targets' replays of their seed inputs, the window tests on Xvfb) under C.UTF-8.
# One sanitized build instead of an optimised one beside a sanitized one is what fits two cores;
# the release build (scripts/run.sh) and the benchmarks stay with g++, and the presets ci and
# ci-asan build and test with g++ as before (docs/building.md).
#
# Each stage's seconds are printed as it ends ("[test] <stage> took N s") and, when
# QUORL_STAGE_TIMES names a file, written to it as "<stage> <seconds>" lines (.ci/run prints them
# as a table at its end, also when a stage failed).
set -euo pipefail
cd "$(dirname "$0")/.."

stage_started=0
stage_name=""
begin_stage() {
    stage_name=$1
    stage_started=$(date +%s)
    echo "[test] ${stage_name}"
}
end_stage() {
    local seconds=$(( $(date +%s) - stage_started ))
    echo "[test] ${stage_name} took ${seconds} s"
    if [ -n "${QUORL_STAGE_TIMES:-}" ]; then
        echo "${stage_name} ${seconds}" >> "${QUORL_STAGE_TIMES}"
    fi
    stage_name=""
}
# A stage that fails still reports how long it ran.
trap '[ -n "${stage_name}" ] && end_stage' EXIT

begin_stage install
bash scripts/install-deps.sh
end_stage

begin_stage checks
bash scripts/run-checks.sh
end_stage

begin_stage build
cmake --preset clang-asan
cmake --build --preset clang-asan
end_stage

begin_stage tests
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset clang-asan --parallel "$(nproc)"
end_stage
