#!/usr/bin/env bash
# The peer benchmark: `quorl site build`, Hugo and Eleventy 3 on one generated site of PAGES
# Markdown posts with equivalent layouts (bench/peer/generate_sites.py), in one table:
#   - cold full build (output removed before every run), single-core (`taskset -c 0`, or the
#     core QUORL_PEER_CORE names; GOMAXPROCS=1) and on every core, timed by hyperfine (one
#     warm-up, five runs);
#   - peak resident memory of one full build;
#   - bytes of one post page (its HTML with the stylesheets and scripts it links), raw and gzip;
#   - largest contentful paint, cumulative layout shift and total blocking time of that page in
#     Chromium with the CPU slowed four times (bench/peer/web_vitals.cjs, median of eleven loads,
#     the four pages taking turns);
#   - the same two measures of Hugo's page dressed with Quorl's stylesheets and fonts ("hugo+css",
#     not timed): the peer page above links no stylesheet and no font at all.
# The posts carry no reactivity, so a second, ours-only run builds the reactive fixture sites and
# compares them with our own baseline (bench/peer/reactive_baseline.json; QUORL_PEER_UPDATE_BASELINE=1
# writes it anew).
#
# usage: bench/run-peer.sh QUORL_PROGRAM [PAGES]
# QUORL_PEER_CORE names the core of the single-core builds (default 0). On a machine whose other
# cores are busy, run the whole script under `taskset -c CORES` and name one of them.
# Needs hugo, hyperfine and Eleventy (scripts/install-bench-deps.sh), brotli, Chromium and
# playwright-core (scripts/install-deps.sh).
set -euo pipefail
quorl=$(realpath "${1:?usage: run-peer.sh QUORL_PROGRAM [PAGES]}")
pages=${2:-1000}
here=$(dirname "$(realpath "$0")")
eleventy=${QUORL_ELEVENTY:-/opt/quorl/eleventy/node_modules/.bin/eleventy}
fixtures="$here/../packages/web_server/tests/sites"
baseline="$here/peer/reactive_baseline.json"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for program in hugo hyperfine node "$eleventy"; do
    command -v "$program" >/dev/null || { echo "missing: $program (scripts/install-bench-deps.sh)" >&2; exit 2; }
done

echo "machine: $(nproc) cores, load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/peer/generate_sites.py" "$work" --pages "$pages"
export QT_QPA_PLATFORM=offscreen
core=${QUORL_PEER_CORE:-0}

build_quorl="'$quorl' site build '$work/quorl-site' --out '$work/out-quorl' >/dev/null 2>&1"
build_hugo="hugo --quiet --source '$work/hugo-site' --destination '$work/out-hugo'"
build_eleventy="cd '$work/eleventy-site' && '$eleventy' --quiet --output='$work/out-eleventy' >/dev/null"
clean="rm -rf '$work/out-quorl' '$work/out-hugo' '$work/out-eleventy'"

# Cold full builds: single-core, then on every core.
hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/single.json" --prepare "$clean" \
    -n quorl "taskset -c $core env GOMAXPROCS=1 sh -c \"$build_quorl\"" \
    -n hugo "taskset -c $core env GOMAXPROCS=1 sh -c \"$build_hugo\"" \
    -n eleventy "taskset -c $core env GOMAXPROCS=1 sh -c \"$build_eleventy\"" >/dev/null
hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/default.json" --prepare "$clean" \
    -n quorl "$build_quorl" -n hugo "$build_hugo" -n eleventy "$build_eleventy" >/dev/null

# Peak memory of one full build each; the outputs stay for the page measures.
sh -c "$clean"
for tool in quorl hugo eleventy; do
    command_var="build_$tool"
    /usr/bin/time -f '%M' -o "$work/rss-$tool.txt" sh -c "${!command_var}"
done

# Hugo dressed as Quorl dresses its pages: Quorl's base stylesheet, font faces and fonts, and rules
# that give the Markdown's elements the looks of Quorl's classes (weight and first paint only).
python3 - "$work" <<'PY'
import pathlib, re, shutil, sys
work = pathlib.Path(sys.argv[1])
site, static = work / "out-quorl", work / "hugo-styled-site" / "static"
html = (site / "posts/post-0500/index.html").read_text()
base, page = re.findall(r'<link rel="stylesheet" href="/([^"]+\.css)"', html)[:2]
(static / "css").mkdir(parents=True, exist_ok=True)
shutil.copy(site / base, static / "css" / "base.css")
faces = "".join(line + "\n" for line in (site / page).read_text().splitlines()
                if line.startswith("@font-face"))
rules = (work / "hugo-styled-site" / "rules.css").read_text()
(static / "css" / "post.css").write_text(faces + rules)
shutil.copytree(site / "_fonts", static / "_fonts")
PY
hugo --quiet --source "$work/hugo-styled-site" --destination "$work/out-hugo-styled"

# The four pages take turns, eleven loads each.
(cd "$work" && node "$here/peer/web_vitals.cjs" /posts/post-0500/ 11 \
    out-quorl out-hugo out-eleventy out-hugo-styled >"$work/vitals.json")

python3 - "$work" <<'PY'
import gzip, json, pathlib, re, sys
work = pathlib.Path(sys.argv[1])
single = {r["command"]: r for r in json.load(open(work / "single.json"))["results"]}
default = {r["command"]: r for r in json.load(open(work / "default.json"))["results"]}

def page_bytes(site):
    """The post page's HTML with the stylesheets and scripts it links from the site."""
    html = (site / "posts/post-0500/index.html").read_bytes()
    files = [html]
    for address in re.findall(rb'(?:href|src)="(/[^"]+\.(?:css|js))"', html):
        linked = site / address.decode().lstrip("/")
        if linked.is_file():
            files.append(linked.read_bytes())
    return sum(map(len, files)), sum(len(gzip.compress(f, 9)) for f in files)

print()
print(f"{'':10} {'1 core ms':>10} {'all ms':>8} {'peak MB':>8} {'page B':>7} {'gzip B':>7} "
      f"{'LCP ms':>7} {'CLS':>6} {'TBT ms':>7} {'pages':>6}")
for tool in ("quorl", "hugo", "eleventy"):
    site = work / f"out-{tool}"
    raw, packed = page_bytes(site)
    vitals = json.load(open(work / "vitals.json"))[f"out-{tool}"]
    rss = int((work / f"rss-{tool}.txt").read_text().split()[-1]) / 1024
    count = sum(1 for _ in site.rglob("*.html"))
    print(f"{tool:10} {single[tool]['mean'] * 1000:10.0f} {default[tool]['mean'] * 1000:8.0f} "
          f"{rss:8.0f} {raw:7d} {packed:7d} {vitals['lcp']:7.0f} {vitals['cls']:6.3f} "
          f"{vitals['tbt']:7.0f} {count:6d}")
# Not timed: Hugo's pages with Quorl's stylesheets and fonts, for the weight and the first paint.
raw, packed = page_bytes(work / "out-hugo-styled")
vitals = json.load(open(work / "vitals.json"))["out-hugo-styled"]
print(f"{'hugo+css':10} {'-':>10} {'-':>8} {'-':>8} {raw:7d} {packed:7d} "
      f"{vitals['lcp']:7.0f} {vitals['cls']:6.3f} {vitals['tbt']:7.0f}")
for mode, results in (("1 core", single), ("all cores", default)):
    ratio = results["quorl"]["mean"] / results["hugo"]["mean"]
    print(f"{mode}: quorl takes {ratio:.2f}x Hugo's time, "
          f"{results['quorl']['mean'] / results['eleventy']['mean']:.2f}x Eleventy's")
PY
if ! grep -qs "Section 1" "$work/out-quorl/posts/post-0001/index.html"; then
    echo "warning: quorl wrote the posts without their Markdown text: the times are not of the same work"
fi

# Ours only: the reactive fixture sites against our own baseline.
echo
reactive=(counter motion responsive showcase composites)
commands=()
for site in "${reactive[@]}"; do
    commands+=(-n "$site" "'$quorl' site build '$fixtures/$site' --out '$work/reactive-$site' >/dev/null 2>&1")
done
hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/reactive.json" \
    --prepare "rm -rf $work/reactive-*" "${commands[@]}" >/dev/null
for site in "${reactive[@]}"; do
    "$quorl" site build "$fixtures/$site" --out "$work/reactive-$site" >/dev/null 2>&1
done
(cd "$work" && node "$here/peer/web_vitals.cjs" / 3 "${reactive[@]/#/reactive-}" >"$work/vitals-reactive.json")
python3 - "$work" "$baseline" "${QUORL_PEER_UPDATE_BASELINE:-}" "${reactive[@]}" <<'PY'
import gzip, json, pathlib, re, sys
work, baseline_path, update = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
sites = sys.argv[4:]
times = {r["command"]: r["mean"] * 1000 for r in json.load(open(work / "reactive.json"))["results"]}
baseline = json.loads(baseline_path.read_text()) if baseline_path.is_file() else {}
now = {}
print(f"{'reactive':12} {'build ms':>9} {'base ms':>8} {'page gzip':>10} {'base':>6} {'LCP ms':>7} {'TBT ms':>7}")
for site in sites:
    out = work / f"reactive-{site}"
    html = (out / "index.html").read_bytes()
    files = [html] + [(out / a.decode().lstrip("/")).read_bytes()
                      for a in re.findall(rb'(?:href|src)="(/[^"]+\.(?:css|js))"', html)
                      if (out / a.decode().lstrip("/")).is_file()]
    packed = sum(len(gzip.compress(f, 9)) for f in files)
    vitals = json.load(open(work / "vitals-reactive.json"))[f"reactive-{site}"]
    now[site] = {"build_ms": round(times[site]), "page_gzip": packed,
                 "lcp_ms": round(vitals["lcp"]), "tbt_ms": round(vitals["tbt"])}
    base = baseline.get(site, {})
    print(f"{site:12} {times[site]:9.0f} {base.get('build_ms', '-'):>8} {packed:10d} "
          f"{base.get('page_gzip', '-'):>6} {vitals['lcp']:7.0f} {vitals['tbt']:7.0f}")
if update:
    baseline_path.write_text(json.dumps(now, indent=2) + "\n")
    print(f"baseline written to {baseline_path}")
PY
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
