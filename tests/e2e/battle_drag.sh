#!/usr/bin/env bash
# Starts the real game in a window on a virtual X server in an endless
# battle, pulls the unit back with the real (XTest) mouse and lets go, and
# checks from the state dump that the turn counter went on and that a
# monster was hurt (up to three shots, since a window's frame times vary).
set -euo pipefail
exe="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"

# shellcheck source=../own_x_server.sh
source "$(dirname "$0")/../own_x_server.sh"
in_own_x_server 1600x900x24 "$0" "$exe" "$work"

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$exe" --scene game --mode endless --unit 1 --seed 5 --dump-state "$work/dump.json" --data-dir "$work/data" >"$work/out.txt" 2>&1 &
game=$!
cleanup() { kill "$game" 2>/dev/null || true; }
trap cleanup EXIT

win=$(xdotool search --sync --onlyvisible --name '^Pellbrook$' | head -n 1)
sleep 3  # the unit and the first monster fall in and come to rest

# A pull anywhere on the field aims: press, drag left and a little down
# (beyond the pull limit, so only the direction counts), release.
shoot() {
    xdotool mousemove --window "$win" 640 400
    sleep 0.2
    xdotool mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --window "$win" $(( 640 - 30 * step )) $(( 400 + 8 * step ))
        sleep 0.04
    done
    sleep 0.1
    xdotool mouseup 1
    sleep 6  # flight, the monsters' turn and the turn end
}
for attempt in 1 2 3; do
    shoot
done

kill -TERM "$game"
for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
wait "$game" || { echo "the game exited with an error"; cat "$work/out.txt"; exit 1; }

python3 - "$work/dump.json" <<'PY' || { cat "$work/out.txt"; exit 1; }
import json, sys
d = json.load(open(sys.argv[1]))
b = d["battle"]
hurt = [m for m in b["monsters"] if m["hp"] < m["maxhp"]]
print("turn:", b["turn"], "score:", b["score"], "monsters:", [(m["hp"], m["maxhp"]) for m in b["monsters"]])
assert b["turn"] >= 1, "the mouse drag did not play a turn"
assert hurt or b["score"] > 0, "no monster was hurt"
PY
