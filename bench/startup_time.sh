#!/usr/bin/env bash
# Whole-process wall time of a headless start to the title's first interactive
# frame: the intro's logo (1.75 s of virtual clock, 105 frames) and the frame
# that loads the title, then one frame on the title. Runs with a fresh data
# folder (a first start, which writes the new progress) and with the folder
# kept (a returning player); prints every run and the medians.
#
# Then the same in a window (under xvfb-run when there is no display), drawn
# at 60 fps with the logo's 1.75 s in real time, to the title's first frame
# and one more; the work is the wall time less those 1.75 s. A returning
# start has the picture list the first one kept.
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
# The windowed start: a script that ends one frame after the title's first.
# One X server for every run (xvfb-run's own start-up is not the game's).
printf 'await scene title 600\nwait 1\nquit\n' > "$work/to_title.txt"
cat > "$work/windowed.py" <<'PY'
import shutil, statistics, subprocess, sys, time
exe, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
for first in (True, False):
    times = []
    for i in range(runs):
        if first:
            shutil.rmtree(f"{work}/wdata", ignore_errors=True)
        start = time.perf_counter()
        r = subprocess.run([exe, "--script", f"{work}/to_title.txt", "--data-dir", f"{work}/wdata"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000 - 1750)
        if r.returncode != 0:
            sys.exit(f"windowed run {i + 1} exited {r.returncode}")
    kind = "first start" if first else "returning"
    print(f"windowed {kind}: work beyond the logo's 1.75 s, median {statistics.median(times):.1f} ms over {runs} runs (" + ", ".join(f"{t:.1f}" for t in times) + ")")
PY
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    python3 "$work/windowed.py" "$exe" "$work" "$runs"
elif command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x720x24" python3 "$work/windowed.py" "$exe" "$work" "$runs"
else
    echo "no display and no xvfb-run: the windowed start is not measured"
fi
