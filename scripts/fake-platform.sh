#!/usr/bin/env bash
# Serves the in-memory development platform on the loopback address: two organisations with a
# few projects and their revisions. It writes a fresh token to ~/.quorl/dev-platform-token (mode
# 0600) and prints the address; start a development build of the editor with that address:
#
#   scripts/fake-platform.sh [--port 8123] &
#   QUORL_DEV_PLATFORM=http://127.0.0.1:8123 build/debug/app/quorl
#
# The platform is gone when the script ends. BUILD_DIR picks the build tree (default build/debug).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build/debug}"
if [[ ! -d "$build_dir" ]]; then
    cmake --preset debug >/dev/null
fi
cmake --build "$build_dir" --target quorl-fake-platform >/dev/null
exec "$build_dir/packages/platform_client/fake/quorl-fake-platform" "$@"
