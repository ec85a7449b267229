#!/usr/bin/env bash
# Peak memory of a 10,000-frame headless endless battle that takes a
# screenshot every 300 frames, and its resident size sampled along the run
# (to show it is flat). Usage: bench/battle_memory.sh [build/pellbrook]
set -euo pipefail
exe="${1:-build/pellbrook}"
export FRAMES="${FRAMES:-10000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
{
    for turn in $(seq 1 $(( FRAMES / 300 ))); do
        # A pull each 300 frames; one made outside the player's turn is ignored.
        echo "pull unit -1.0 -0.6 8"
        echo "wait 292"
        echo "screenshot $work/shot.png"
    done
} >"$work/run.txt"
python3 - "$exe" "$work" <<'PY'
import os, resource, subprocess, sys, time
exe, work = sys.argv[1], sys.argv[2]
p = subprocess.Popen([exe, "--headless", "--scene", "game", "--seed", "3", "--frames", os.environ.get("FRAMES", "10000"), "--script", f"{work}/run.txt",
                      "--data-dir", f"{work}/data"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
samples = []
start = time.time()
while p.poll() is None:
    try:
        with open(f"/proc/{p.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    samples.append((time.time() - start, int(line.split()[1]) / 1024))
    except FileNotFoundError:
        break
    time.sleep(0.05)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"exit {p.returncode}, peak resident {peak:.1f} MB over {time.time() - start:.1f} s")
if samples:
    n = len(samples)
    for i in range(0, 10):
        t, mb = samples[min(n - 1, i * n // 10)]
        print(f"  at {t:5.1f} s: {mb:6.1f} MB")
    print(f"  at {samples[-1][0]:5.1f} s: {samples[-1][1]:6.1f} MB (last sample)")
PY
