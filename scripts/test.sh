#!/usr/bin/env bash
# Sets up a fresh machine, checks the source rules, builds everything once with the CI settings
# (AddressSanitizer and UndefinedBehaviorSanitizer, assertions on, warnings are errors, the
# benchmarks compiled too) and runs every test binary under the sanitizers, each under the
# environment's locale and under ru_RU.UTF-8, so that a memory or lifetime fault fails the run.
# One sanitizer build costs less than an optimised build of everything beside a sanitizer build of
# most of it, and checks every test, not most.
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
