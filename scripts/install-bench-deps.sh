#!/usr/bin/env bash
# Installs what the comparison benchmarks under bench/ need beyond scripts/install-deps.sh:
# Hugo (about 50 MB, kept out of the test machine's setup) and hyperfine, from Debian 12; Eleventy 3
# from npm at a pinned version (bench/run-peer.sh); and the allocators the JSON and markup
# benchmarks were compared under (run with LD_PRELOAD, bench/README.md).
set -euo pipefail

packages=(hugo hyperfine libmimalloc2.0 libjemalloc2)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
if [ ${#missing[@]} -eq 0 ]; then
    echo "[install-bench-deps] all packages present"
else
    echo "[install-bench-deps] installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    run apt-get update -qq
    run apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Eleventy 3, the peer benchmark's Node.js site generator, into a fixed folder (install scripts are
# not run).
eleventy_version=3.1.8
eleventy_dir=/opt/quorl/eleventy
if ! grep -qs "\"version\": \"${eleventy_version}\"" "$eleventy_dir/node_modules/@11ty/eleventy/package.json"; then
    echo "[install-bench-deps] installing @11ty/eleventy ${eleventy_version} into ${eleventy_dir}"
    run mkdir -p "$eleventy_dir"
    run npm install --prefix "$eleventy_dir" --ignore-scripts --no-audit --no-fund --silent "@11ty/eleventy@${eleventy_version}"
fi
