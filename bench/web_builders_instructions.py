#!/usr/bin/env python3
"""Instructions per build() of web_builders_bench's cases, counted by callgrind.

Wall time on a shared machine follows its load; instruction counts do not. For each case this runs
the benchmark under callgrind and prints the instructions of one build() (the builder's inclusive
count over its calls) and of freeing its nodes (the node store's destructor, spread over the same
calls), and their sum.

    bench/web_builders_instructions.py build/release/bench/web_builders_bench [CASE ...]

Without cases it measures all of them. Needs valgrind (callgrind and callgrind_annotate).
"""

import os
import re
import subprocess
import sys
import tempfile

CASES = ["Text", "TextClamped", "RichText", "Image", "Icon", "Container", "Card", "Divider",
         "Placeholder", "Opacity", "Visibility", "Theme", "InkWell", "ElevatedButton",
         "TextButton", "IconButton", "TextField", "Checkbox", "Slider", "Transform"]

# callgrind_annotate --tree=calling: "  cost (pct)  *  file:function [object]" heads a function,
# "  cost (pct)  >   file:callee (Nx) [object]" follows for each of its callees.
FUNCTION = re.compile(r"\s*[\d,]+\s+(?:\([^)]*\)\s+)?\*\s+\S*?:(.*) \[")
CALLEE = re.compile(r"\s*([\d,]+)\s+(?:\([^)]*\)\s+)?>\s+\S*?:(.*) \(([\d,]+)x\) \[")


def number(text):
    return int(text.replace(",", ""))


def measure(bench, case, folder):
    out = os.path.join(folder, f"callgrind.{case}.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", bench,
                    f"--benchmark_filter=^{case}$", "--benchmark_min_time=0.5"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    tree = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--tree=calling",
                           "--threshold=100", out], capture_output=True, text=True,
                          check=True).stdout
    current = None
    build_cost = build_calls = free_cost = 0
    for line in tree.splitlines():
        head = FUNCTION.match(line)
        if head:
            current = head.group(1)
            continue
        callee = CALLEE.match(line)
        if not callee or not current or "buildOnce" not in current:
            continue
        name = callee.group(2)
        if "Builder::build(" in name:
            build_cost += number(callee.group(1))
            build_calls += number(callee.group(3))
        elif "~WebNodeArena" in name:
            free_cost += number(callee.group(1))
    return build_cost, build_calls, free_cost


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    cases = sys.argv[2:] or CASES
    with tempfile.TemporaryDirectory() as folder:
        print(f"{'case':16s} {'build':>8s} {'free':>7s} {'total':>8s}")
        for case in cases:
            build_cost, calls, free_cost = measure(bench, case, folder)
            if calls == 0:
                print(f"{case:16s} no build() calls found")
                continue
            print(f"{case:16s} {build_cost / calls:8.0f} {free_cost / calls:7.0f} "
                  f"{(build_cost + free_cost) / calls:8.0f}")


if __name__ == "__main__":
    main()
