#!/usr/bin/env bash
# Sets up a fresh machine, checks the source rules, builds everything with the CI settings (warnings
# are errors) and runs every test binary under the environment's locale; then builds the test
# binaries of the code that parses outside input or manages lifetimes with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them once more, under ru_RU.UTF-8 (comma as the decimal
# separator), so that a memory or lifetime fault, or text that follows the C locale, fails the run.
# The toolkit's value, painting and text binaries, which the sanitizer stage leaves out, run under
# both locales in the first stage. The fuzz targets run there too, over their seed inputs (their
# replay tests); fuzzing them with libFuzzer is the fuzz preset's, left to developers
# (fuzz/CMakeLists.txt).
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
cmake --preset ci
cmake --build --preset ci
end_stage

begin_stage tests
ctest --preset ci --parallel "$(nproc)"
end_stage

begin_stage "sanitizer build"
cmake --preset ci-asan >/dev/null
cmake --build --preset ci-asan
end_stage

begin_stage "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset ci-asan --parallel "$(nproc)"
end_stage
