#!/bin/bash
# The window benchmark (bench/window_frame.cpp) under its own Xvfb, the
# benchmark on one core and the X server on another, RUNS times; prints each
# run's table. Usage: bench/window_frame.sh [build/bench/bench_window_frame]
# Settings: DISPLAY_NUM (default 90), CORE (the benchmark's, default 1),
# SERVER_CORE (default 2), RUNS (default 3), PAIRS (default 300), CHECK (set:
# fail when the median frame allocates before its present).
set -euo pipefail
bench=${1:-build/bench/bench_window_frame}
display=:${DISPLAY_NUM:-90}
core=${CORE:-1}
server_core=${SERVER_CORE:-2}
runs=${RUNS:-3}
pairs=${PAIRS:-300}

taskset -c "$server_core" Xvfb "$display" -screen 0 3840x2160x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
for run in $(seq "$runs"); do
    echo "run $run"
    DISPLAY=$display taskset -c "$core" "$bench" --pairs "$pairs" ${CHECK:+--check} 2>/dev/null
done
