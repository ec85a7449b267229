#!/bin/bash
# The soak run: many turns of endless battles, shared between random input
# (tools/soak/soak_driver, in-process, one process playing battle after
# battle) and the bot (pellbrook --bot, one process per battle), over many
# seeds, in parallel processes at low priority. Meant for the sanitizer build.
#
#   tools/soak/soak.sh [--build DIR] [--turns N] [--procs P] [--bot-share PERCENT] [--out DIR]
#                      [--turn-limit FRAMES] [--report-only]
#
# Defaults: --build build-sanitize, --turns 100000, --procs 8, --bot-share 20.
# It reports hangs (a turn past its limits: the random driver holds each phase
# of a turn, the unit under way, the turn's end, the monsters' turn, to the
# battle's 9 s settle cap + 2 s of game time, and the whole turn to the sum of
# its phases' caps, 3 x 9 s + 5.2 s, + 4 s; each also in frames, 240 a game
# second, for game time that stands still; the bot ends a battle as "stuck"
# after 20,000 frames without a turn, and each bot battle has a wall-time
# limit), sanitizer
# reports, crashes (any other non-zero exit) and memory growth (peak resident
# size against turns played). Exit code 0 when it saw none of them, 1 when it
# did, 2 for bad arguments.
set -u

# All in one function, read whole before it runs: editing the file during a
# long run cannot change the run.
main() {
build=build-sanitize
turns=100000
procs=8
bot_share=20
out=
limit=()
report_only=0
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --turns) turns=$2; shift 2 ;;
        --procs) procs=$2; shift 2 ;;
        --bot-share) bot_share=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --turn-limit) limit=(--turn-limit "$2"); shift 2 ;;  # the random driver's, for tests
        --report-only) report_only=1; shift ;;  # report the logs in --out again, play nothing
        *) echo "usage: soak.sh [--build DIR] [--turns N] [--procs P] [--bot-share PERCENT] [--out DIR] [--turn-limit FRAMES]" >&2; exit 2 ;;
    esac
done
for n in "$turns" "$procs" "$bot_share"; do
    case "$n" in ''|*[!0-9]*) echo "soak.sh: --turns, --procs and --bot-share take whole numbers" >&2; exit 2 ;; esac
done
if [ "$procs" -lt 1 ] || [ "$procs" -gt 8 ] || [ "$bot_share" -gt 100 ] || [ "$turns" -lt 1 ]; then
    echo "soak.sh: --procs 1..8, --bot-share 0..100, --turns at least 1" >&2
    exit 2
fi
driver=$build/tools/soak/soak_driver
game=$build/pellbrook
for f in "$driver" "$game"; do
    [ -x "$f" ] || { echo "soak.sh: $f is not built (ninja -C $build pellbrook soak_driver)" >&2; exit 2; }
done
timer=/usr/bin/time
[ -x "$timer" ] || { echo "soak.sh: $timer is needed for the peak resident sizes (Debian package time)" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d "${TMPDIR:-/tmp}/pellbrook-soak-XXXXXX")
mkdir -p "$out"

bot_turns=$(( turns * bot_share / 100 ))
random_turns=$(( turns - bot_turns ))
bot_procs=0
if [ "$bot_turns" -gt 0 ]; then
    bot_procs=$(( (procs * bot_share + 50) / 100 ))
    [ "$bot_procs" -lt 1 ] && bot_procs=1
    [ "$random_turns" -gt 0 ] && [ "$bot_procs" -ge "$procs" ] && bot_procs=$(( procs - 1 ))
    [ "$bot_procs" -lt 1 ] && bot_procs=1
fi
random_procs=$(( procs - bot_procs ))
[ "$random_turns" -eq 0 ] && random_procs=0
[ "$random_procs" -eq 0 ] && [ "$random_turns" -gt 0 ] && random_procs=1

# LeakSanitizer and the other checkers report at exit; keep going otherwise.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
start=$(date +%s)

# One random-input process: a run of battles from its own seed.
random_proc() {
    local i=$1 n=$2
    nice -n 15 "$timer" -f "maxrss_kb=%M" -o "$out/random-$i.time" \
        "$driver" --assets "$build/assets" --seed $(( 1000003 * (i + 1) )) --turns "$n" "${limit[@]+"${limit[@]}"}" \
        > "$out/random-$i.log" 2> "$out/random-$i.err"
    echo $? > "$out/random-$i.rc"
}

# One bot process: battle after battle (each its own seed and a first
# start's progress) until its share of turns is played.
bot_proc() {
    local j=$1 n=$2 done_turns=0 k=0 empty=0
    : > "$out/bot-$j.log"
    while [ "$done_turns" -lt "$n" ]; do
        local left=$(( n - done_turns )) seed=$(( 500000 + j * 100000 + k ))
        [ "$left" -gt 400 ] && left=400
        local data="$out/bot-data-$j"
        rm -rf "$data"
        nice -n 15 "$timer" -f "maxrss_kb=%M" -o "$out/bot-$j-cur.time" \
            timeout 900 "$game" --headless --bot --bot-candidates 4 --bot-jobs 1 --bot-turns "$left" \
            --seed "$seed" --data-dir "$data" --log-level error > "$out/bot-$j-cur.out" 2> "$out/bot-$j-cur.err"
        local rc=$?
        local line t rss
        line=$(grep '^bot: ' "$out/bot-$j-cur.out" | tail -1)
        t=$(sed -n 's/.* turns=\([0-9]*\) .*/\1/p' <<< "$line")
        rss=$(sed -n 's/.*maxrss_kb=\([0-9]*\).*/\1/p' "$out/bot-$j-cur.time" | tail -1)
        echo "battle seed=$seed rc=$rc turns=${t:-0} maxrss_kb=${rss:-0} $line" >> "$out/bot-$j.log"
        if [ "$rc" -ne 0 ] || [ -s "$out/bot-$j-cur.err" ]; then
            { echo "== seed $seed rc $rc"; cat "$out/bot-$j-cur.err"; } >> "$out/bot-$j.err"
        fi
        done_turns=$(( done_turns + ${t:-0} ))
        k=$(( k + 1 ))
        if [ "${t:-0}" -eq 0 ]; then
            empty=$(( empty + 1 ))
            [ "$empty" -ge 20 ] && break  # nothing plays: reported, not looped for ever
        fi
    done
    touch "$out/bot-$j.err"
    rm -rf "$out/bot-data-$j" "$out/bot-$j-cur".*
}

pids=()
[ "$report_only" -eq 1 ] && random_procs_run=0 || random_procs_run=$random_procs
[ "$report_only" -eq 1 ] && bot_procs_run=0 || bot_procs_run=$bot_procs
for (( i = 0; i < random_procs_run; i++ )); do
    share=$(( random_turns / random_procs + (i < random_turns % random_procs ? 1 : 0) ))
    random_proc "$i" "$share" &
    pids+=($!)
done
for (( j = 0; j < bot_procs_run; j++ )); do
    share=$(( bot_turns / bot_procs + (j < bot_turns % bot_procs ? 1 : 0) ))
    bot_proc "$j" "$share" &
    pids+=($!)
done
for p in "${pids[@]+"${pids[@]}"}"; do wait "$p"; done
elapsed=$(( $(date +%s) - start ))

# --- the report ---------------------------------------------------------------
sanitizer_pattern='ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer'
hangs=0 reports=0 crashes=0 played_random=0 played_bot=0 battles=0 bot_battles=0
problems=()
for (( i = 0; i < random_procs; i++ )); do
    rc=$(cat "$out/random-$i.rc" 2>/dev/null || echo 255)
    summary=$(grep '^soak ' "$out/random-$i.log" | tail -1)
    t=$(sed -n 's/.* turns=\([0-9]*\) .*/\1/p' <<< "$summary")
    b=$(sed -n 's/.* battles=\([0-9]*\) .*/\1/p' <<< "$summary")
    if [ -z "$t" ]; then t=$(grep '^rss ' "$out/random-$i.log" | tail -1 | sed -n 's/.*turns=\([0-9]*\) .*/\1/p'); fi
    played_random=$(( played_random + ${t:-0} ))
    battles=$(( battles + ${b:-0} ))
    h=$(grep -c '^hang ' "$out/random-$i.log")
    hangs=$(( hangs + h ))
    s=$(grep -cE "$sanitizer_pattern" "$out/random-$i.err")
    reports=$(( reports + s ))
    if [ "$rc" -ne 0 ] && [ "$rc" -ne 3 ] && [ "$s" -eq 0 ]; then crashes=$(( crashes + 1 )); fi
    [ "$h" -gt 0 ] && problems+=("random-$i: $(grep '^hang ' "$out/random-$i.log" | head -3 | tr '\n' ';')")
    [ "$s" -gt 0 ] && problems+=("random-$i: $(grep -m1 -E "$sanitizer_pattern" "$out/random-$i.err")")
    [ "$rc" -ne 0 ] && [ "$rc" -ne 3 ] && problems+=("random-$i: exit code $rc ($out/random-$i.err)")
done
for (( j = 0; j < bot_procs; j++ )); do
    t=$(awk '{ for (f = 1; f <= NF; f++) if ($f ~ /^turns=/) { split($f, a, "="); s += a[2]; break } } END { print s + 0 }' "$out/bot-$j.log")
    played_bot=$(( played_bot + t ))
    bot_battles=$(( bot_battles + $(grep -c '^battle ' "$out/bot-$j.log") ))
    h=$(grep -c 'result=stuck\| rc=124 ' "$out/bot-$j.log")
    hangs=$(( hangs + h ))
    s=$(grep -cE "$sanitizer_pattern" "$out/bot-$j.err")
    reports=$(( reports + s ))
    c=$(grep -vE ' rc=0 | rc=124 ' "$out/bot-$j.log" | grep -c '^battle ')
    [ "$s" -eq 0 ] && crashes=$(( crashes + c ))
    [ "$h" -gt 0 ] && problems+=("bot-$j: $(grep 'result=stuck\| rc=124 ' "$out/bot-$j.log" | head -3 | tr '\n' ';')")
    [ "$s" -gt 0 ] && problems+=("bot-$j: $(grep -m1 -E "$sanitizer_pattern" "$out/bot-$j.err")")
    [ "$c" -gt 0 ] && problems+=("bot-$j: $c battles exited with an error ($out/bot-$j.err)")
done

when="in ${elapsed} s"
[ "$report_only" -eq 1 ] && when="(reported again from its logs)"
echo "soak: $(( played_random + played_bot )) turns $when, build $build, $procs processes"
echo "  random input: $played_random turns, $battles battles, $random_procs processes"
echo "  bot: $played_bot turns, $bot_battles battles, $bot_procs processes (4 candidates a turn, 1 copy at a time)"
longest=$(cat "$out"/random-*.log 2>/dev/null | sed -n 's/^soak .* longest_turn_frames=\([0-9]*\) longest_phase_game_seconds=\([0-9.]*\) .*/\1 \2/p' |
    sort -n -k1,1 | tail -1)
phase=$(cat "$out"/random-*.log 2>/dev/null | sed -n 's/^soak .* longest_phase_game_seconds=\([0-9.]*\) .*/\1/p' | sort -g | tail -1)
[ -n "$longest" ] && echo "  random input: longest turn ${longest%% *} frames, longest phase ${phase:-?} s of game time"
echo "hangs: $hangs"
echo "sanitizer reports: $reports"
echo "crashes: $crashes"
# Memory: each random process's peak resident size after a tenth, a quarter,
# half and all of its turns, and the growth over its second half (a sanitizer
# build grows while its quarantine of freed memory fills, then stays flat);
# each bot battle's peak against its turns.
for (( i = 0; i < random_procs; i++ )); do
    awk -v name="random-$i" '
        /^rss / { split($2, t, "="); split($3, k, "="); turns[n] = t[2]; kb[n] = k[2]; n++ }
        function at(share,   m) { for (m = 0; m < n; m++) if (turns[m] >= last * share) return m; return n - 1 }
        END {
            if (n == 0) { print "memory " name ": no samples"; exit }
            last = turns[n - 1]; a = at(0.1); b = at(0.25); c = at(0.5)
            printf "memory %s: peak %.1f MB at %d turns, %.1f at %d, %.1f at %d, %.1f at %d; second half %+.1f MB\n", name,
                   kb[a] / 1024, turns[a], kb[b] / 1024, turns[b], kb[c] / 1024, turns[c], kb[n - 1] / 1024, last,
                   (kb[n - 1] - kb[c]) / 1024
        }' "$out/random-$i.log"
done
if [ "$bot_procs" -gt 0 ]; then
    cat "$out"/bot-*.log | awk '
        /^battle / { t = 0; k = 0
            for (f = 1; f <= NF; f++) { split($f, a, "="); if (a[1] == "turns" && t == 0) t = a[2]; if (a[1] == "maxrss_kb") k = a[2] }
            if (k == 0) next
            if (t < 50) { s1 += k; n1++ } else if (t < 200) { s2 += k; n2++ } else { s3 += k; n3++ }
            if (t > tmax) { tmax = t; kmax = k } }
        END {
            printf "memory bot battles: peak per battle, mean %s MB under 50 turns (%d), %s MB 50-199 (%d), %s MB 200+ (%d); longest %d turns at %.1f MB\n",
                   n1 ? sprintf("%.1f", s1 / n1 / 1024) : "-", n1, n2 ? sprintf("%.1f", s2 / n2 / 1024) : "-", n2,
                   n3 ? sprintf("%.1f", s3 / n3 / 1024) : "-", n3, tmax, kmax / 1024 }'
fi
for p in "${problems[@]+"${problems[@]}"}"; do echo "problem: $p"; done
echo "logs: $out"
[ $(( hangs + reports + crashes )) -eq 0 ] && [ $(( played_random + played_bot )) -ge "$turns" ] && exit 0
[ $(( played_random + played_bot )) -lt "$turns" ] && echo "problem: fewer turns played than asked for"
exit 1
}

main "$@"
