#!/usr/bin/env bash
# Whole-process wall time of a headless start to the title's first interactive
# frame: the intro's logo (1.75 s of virtual clock, 105 frames) and the frame
# that loads the title, then one frame on the title. Runs with a fresh data
# folder (a first start, which writes the new progress) and with the folder
# kept (a returning player); prints every run and the medians.
# Usage: bench/startup_time.sh [build/pellbrook] [runs]
set -euo pipefail
exe="${1:-build/pellbrook}"
runs="${2:-9}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The fewest frames that end on the title, from the dump, plus one.
frames=""
for n in $(seq 100 130); do
    rm -rf "$work/data"
    "$exe" --headless --frames "$n" --seed 1 --data-dir "$work/data" --dump-state "$work/dump.json" >/dev/null 2>&1
    if python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1]))["scene"] != "title")' "$work/dump.json"; then
        frames=$((n + 1))
        break
    fi
done
[ -n "$frames" ] || { echo "the title never came within 130 frames" >&2; exit 1; }
python3 - "$exe" "$work" "$frames" "$runs" <<'PY'
import shutil, statistics, subprocess, sys, time
exe, work, frames, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
print(f"{frames} frames to the title's first interactive frame")
for first in (True, False):
    times = []
    for i in range(runs):
        if first:
            shutil.rmtree(f"{work}/data", ignore_errors=True)
        start = time.perf_counter()
        r = subprocess.run([exe, "--headless", "--frames", frames, "--seed", "1", "--data-dir", f"{work}/data"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
        if r.returncode != 0:
            sys.exit(f"run {i + 1} exited {r.returncode}")
    kind = "first start" if first else "returning"
    print(f"{kind}: median {statistics.median(times):.1f} ms over {runs} runs (" + ", ".join(f"{t:.1f}" for t in times) + ")")
PY
