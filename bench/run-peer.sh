#!/usr/bin/env bash
# `quorl site build` against Hugo on the same generated 1,000-page site, timed by hyperfine.
# usage: bench/site_vs_hugo/run.sh QUORL_PROGRAM [PAGES]
# Needs hugo and hyperfine (scripts/install-bench-deps.sh).
set -euo pipefail
quorl=$(realpath "${1:?usage: run.sh QUORL_PROGRAM [PAGES]}")
pages=${2:-1000}
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/generate_sites.py" "$work" --pages "$pages"
export QT_QPA_PLATFORM=offscreen
hyperfine --warmup 1 --runs 5 --export-json "$work/times.json" \
    --prepare "rm -rf '$work/out-quorl'" --prepare "rm -rf '$work/out-hugo'" \
    -n quorl "'$quorl' site build '$work/quorl-site' --out '$work/out-quorl' >/dev/null 2>&1" \
    -n hugo "hugo --quiet --source '$work/hugo-site' --destination '$work/out-hugo'"
python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
quorl, hugo = results["quorl"]["mean"], results["hugo"]["mean"]
print(f"quorl {quorl * 1000:.0f} ms, hugo {hugo * 1000:.0f} ms: quorl takes {quorl / hugo:.2f}x Hugo's time")
PY
if ! grep -qs "Section 1" "$work/out-quorl/posts/post-0001/index.html"; then
    echo "warning: quorl wrote the posts without their Markdown text (no Markdown web builder?):" \
        "the two times are not of the same work"
fi
echo "pages written: quorl $(find "$work/out-quorl" -name '*.html' | wc -l), hugo $(find "$work/out-hugo" -name '*.html' | wc -l)"
