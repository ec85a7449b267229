#!/usr/bin/env bash
# Headless battle speed: frames per second of endless battles played to the
# end without drawing, by the random-pull player (the game alone) and by the
# bot (the game plus its forked trials, one copy at a time), over SEEDS seeds
# (default 5). CPU time of the whole process tree, so the trials count.
# Usage: bench/bot_speed.sh [build/pellbrook]
set -euo pipefail
exe="${1:-build/pellbrook}"
seeds="${SEEDS:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$exe" "$work" "$seeds" <<'PY'
import os, re, subprocess, sys, time
exe, work, seeds = sys.argv[1], sys.argv[2], int(sys.argv[3])
for player in ("--bot-random", "--bot"):
    frames = trial = turns = 0
    wall = cpu = 0.0
    for seed in range(1, seeds + 1):
        data = f"{work}/{player}-{seed}"
        before = os.times()
        start = time.perf_counter()
        out = subprocess.run([exe, "--headless", player, "--bot-jobs", "1", "--seed", str(seed), "--data-dir", data,
                              "--log-level", "error"], capture_output=True, text=True, check=True).stdout
        wall += time.perf_counter() - start
        after = os.times()
        cpu += (after.children_user - before.children_user) + (after.children_system - before.children_system)
        f = dict(kv.split("=", 1) for kv in re.search(r"^bot: (.*)$", out, re.M).group(1).split())
        frames += int(f["frames"])
        trial += int(f["trial_frames"])
        turns += int(f["turns"])
    total = frames + trial
    print(f"{player[2:]:10s} {seeds} battles, {turns} turns: {frames} frames played, {trial} in trials; "
          f"wall {wall:.2f} s, cpu {cpu:.2f} s; {total / wall:,.0f} frames/s wall, {total / max(cpu, 1e-9):,.0f} frames/s cpu; "
          f"{turns / wall:.1f} turns/s")
PY
