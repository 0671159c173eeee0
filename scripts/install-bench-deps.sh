#!/usr/bin/env bash
# Installs what the comparison benchmarks under bench/ need beyond scripts/install-deps.sh:
# Hugo (about 50 MB, kept out of the test machine's setup) and hyperfine, from Debian 12; and the
# allocators the JSON and markup benchmarks were compared under (run with LD_PRELOAD, bench/README.md).
set -euo pipefail

packages=(hugo hyperfine libmimalloc2.0 libjemalloc2)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "[install-bench-deps] all packages present"
    exit 0
fi
run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
echo "[install-bench-deps] installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
run apt-get update -qq
run apt-get install -y -qq --no-install-recommends "${missing[@]}"
