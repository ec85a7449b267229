#!/usr/bin/env bash
# Starts the real game in a window on a virtual X server, drags the sandbox's
# sling ball with the real (XTest) mouse, asks it to quit, and checks from
# the state dump that the drag went through SDL's input path into the game.
set -euo pipefail
exe="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"

# shellcheck source=../own_x_server.sh
source "$(dirname "$0")/../own_x_server.sh"
in_own_x_server 1600x900x24 "$0" "$exe" "$work"

export SDL_AUDIODRIVER=dummy
# In the sanitizer build: the X11 and D-Bus client libraries keep allocations
# of their own until exit; the leak check of the game's code is done by the
# in-process tests, so it is off for this windowed run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$exe" --scene sandbox_sling --seed 5 --dump-state "$work/dump.json" --data-dir "$work/data" >"$work/out.txt" 2>&1 &
game=$!
cleanup() { kill "$game" 2>/dev/null || true; }
trap cleanup EXIT

win=$(xdotool search --sync --onlyvisible --name '^Pellbrook$' | head -n 1)
sleep 2  # the sling ball falls and comes to rest

# The window is 1280x720 and shows 12.8 world units of width: 100 px per unit,
# origin at the centre. The ball rests at about world (-4, -2.9).
to_px() { awk -v wx="$1" -v wy="$2" 'BEGIN { printf "%d %d", 640 + wx * 100, 360 - wy * 100 }'; }
read -r bx by <<<"$(to_px -4 -2.9)"
read -r px py <<<"$(to_px -5 -3.3)"
xdotool mousemove --window "$win" "$bx" "$by"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    mx=$(( bx + (px - bx) * step / 8 ))
    my=$(( by + (py - by) * step / 8 ))
    xdotool mousemove --window "$win" "$mx" "$my"
    sleep 0.05
done
xdotool mouseup 1
sleep 0.5
# SDL turns SIGTERM into a quit event: the game ends cleanly and writes its dump.
kill -TERM "$game"
for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
wait "$game" || { echo "the game exited with an error"; cat "$work/out.txt"; exit 1; }

python3 - "$work/dump.json" <<'PY' || { cat "$work/out.txt"; exit 1; }
import json, sys
d = json.load(open(sys.argv[1]))
launches = d["sandbox"].get("launches")
unit = next(o for o in d["objects"] if o["name"] == "unit")
print("launches:", launches, "unit:", unit["position"])
assert launches == 1, "the mouse drag did not launch the sling ball"
PY
