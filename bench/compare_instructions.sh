#!/usr/bin/env bash
# Instructions per frame of the engine frame and of bare Box2D, counted by
# callgrind (repeatable, unlike wall time on a busy machine). Each side runs
# the same 600 frames after the same warm-up, once while the balls still move
# and once after they have all come to rest; a 1-frame run removes the set-up.
set -euo pipefail
bin="${1:-build/bench/bench_engine_frame}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$tmp/out" "$bin" --benchmark_filter="^$1/" >/dev/null 2>&1
    awk '/^summary:|^totals:/ {print $2; exit}' "$tmp/out"
}
per_frame() {
    local one many
    one=$(instructions "fixed/$1/1")
    many=$(instructions "fixed/$1/601")
    echo $(( (many - one) / 600 ))
}
for phase in moving resting; do
    engine=$(per_frame "engine/$phase")
    bare=$(per_frame "bare/$phase")
    awk -v p="$phase" -v a="$engine" -v b="$bare" \
        'BEGIN { printf "%-8s engine %9d  bare Box2D %9d  instructions per frame, ratio %.2f\n", p, a, b, a / b }'
done
