#!/usr/bin/env bash
# Instructions per frame of each benchmark in bench_engine_frame, counted by
# callgrind (repeatable, unlike wall time on a busy machine). The set-up cost is
# removed by running each benchmark twice, short and long, and taking the
# difference per iteration.
set -euo pipefail
bin="${1:-build/bench/bench_engine_frame}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
per_frame() {
    local name="$1" t ir it
    local -a irs its
    for t in 0.001 0.3; do
        valgrind --tool=callgrind --callgrind-out-file="$tmp/$name-$t.out" "$bin" \
            --benchmark_filter="^$name\$" --benchmark_min_time="$t" >"$tmp/$name-$t.txt" 2>/dev/null
        ir=$(awk '/^summary:|^totals:/ {print $2; exit}' "$tmp/$name-$t.out")
        it=$(awk -v n="$name" '$1 == n {print $6}' "$tmp/$name-$t.txt")
        irs+=("$ir")
        its+=("$it")
    done
    echo $(( (irs[1] - irs[0]) / (its[1] - its[0]) ))
}
engine=$(per_frame BM_EngineFrame)
bare=$(per_frame BM_BareBox2dFrame)
echo "engine frame:   $engine instructions"
echo "bare Box2D:     $bare instructions"
awk -v a="$engine" -v b="$bare" 'BEGIN { printf "ratio:          %.2f\n", a / b }'
