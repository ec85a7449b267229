#!/usr/bin/env bash
# Starts the real game in a window on a virtual X server with a fresh data
# folder and plays it with the real (XTest) mouse: the intro leads to the
# title, the first-run quality question is answered, the endless button
# starts a battle, one pull plays a turn, the pause button and its home
# button lead back to the title. A watch script only waits for each screen
# and writes a state dump there (it sends no input); the clicks aim at the
# controls' screen rectangles in those dumps. The end dump and the progress
# store are checked afterwards.
set -euo pipefail
exe="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"

# shellcheck source=../own_x_server.sh
source "$(dirname "$0")/../own_x_server.sh"
in_own_x_server 1600x900x24 "$0" "$exe" "$work"

# 30 frames after each screen is up is half a second at 60 fps, past the
# popups' 0.25 s pop-in. The 150 frames after the battle's dump cover the
# pull (well under a second), so the next player's turn is the one after it.
cat >"$work/watch.txt" <<SCRIPT
await scene title 3600
await popup firstoptionmgr 3600
wait 30
dump $work/quality.json
await scene game 36000
await player_turn 36000
wait 30
dump $work/battle.json
wait 150
await player_turn 36000
wait 30
dump $work/turned.json
await popup questCanvas 36000
wait 30
dump $work/paused.json
await scene title 36000
wait 30
dump $work/title.json
SCRIPT

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$exe" --seed 5 --script "$work/watch.txt" --dump-state "$work/end.json" --data-dir "$work/data" >"$work/out.txt" 2>&1 &
game=$!
cleanup() { kill "$game" 2>/dev/null || true; }
trap cleanup EXIT
fail() { echo "$1"; cat "$work/out.txt"; exit 1; }

win=$(xdotool search --sync --onlyvisible --name '^Pellbrook$' | head -n 1)

# Waits (up to 20 s) for the watch script's dump of the next screen.
await_dump() {
    for _ in $(seq 200); do
        [ -s "$work/$1" ] && return 0
        kill -0 "$game" 2>/dev/null || fail "the game ended before $1"
        sleep 0.1
    done
    fail "no $1: the screen did not come up"
}

# The centre of the active control NAME in a dump, as "X Y" window pixels.
centre() {
    python3 - "$work/$1" "$2" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
hits = [o["screen"] for o in d["objects"] if o["name"] == sys.argv[2] and o["active"] and "screen" in o]
assert hits, "no active control " + sys.argv[2]
x, y, w, h = hits[-1]
print(round(x + w / 2), round(y + h / 2))
PY
}

click() {
    local at
    at=$(centre "$1" "$2") || fail "no $2 in $1"
    xdotool mousemove --window "$win" $at
    sleep 0.2
    xdotool click 1
}

await_dump quality.json
click quality.json offbtn   # low quality: a change the store must keep
sleep 0.8                   # the question closes
click quality.json infinitybtn

await_dump battle.json
# A pull anywhere on the field aims: press, drag left and a little down
# (beyond the pull limit, so only the direction counts), release.
xdotool mousemove --window "$win" 640 400
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$win" $(( 640 - 30 * step )) $(( 400 + 8 * step ))
    sleep 0.04
done
sleep 0.1
xdotool mouseup 1
await_dump turned.json  # flight, the monsters' turn and the turn end
click turned.json pausebtn

await_dump paused.json
click paused.json titlebtn
await_dump title.json

kill -TERM "$game"
for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
wait "$game" || fail "the game exited with an error"

python3 - "$work" <<'PY' || fail "the checks failed"
import json, sqlite3, sys
work = sys.argv[1]
turned = json.load(open(work + "/turned.json"))["battle"]
print("after the pull: turn", turned["turn"], "unit", turned["unit"]["position"])
assert turned["turn"] >= 1, "the mouse drag did not play a turn"
paused = json.load(open(work + "/paused.json"))
b = paused["battle"]
print("paused: turn", b["turn"], "score", b["score"], "monsters", [(m["hp"], m["maxhp"]) for m in b["monsters"]])
assert paused["scene"] == "game" and b["mode"] == "endless", "the endless button did not start an endless battle"
assert b["paused"], "the pause button did not pause"
assert b["turn"] >= 1, "the mouse drag did not play a turn"
end = json.load(open(work + "/end.json"))
print("end: scene", end["scene"], "options", end["progress"]["options"])
assert end["scene"] == "title", "the home button did not lead to the title"
assert end["progress"]["options"]["highquality"] is False, "the quality answer was lost"
db = sqlite3.connect("file:" + work + "/data/progress.db?mode=ro", uri=True)
row = db.execute("select value from kv where key = 'ishighquality'").fetchone()
print("stored ishighquality:", row)
assert row == (0,), "the quality answer is not in the progress store"
PY
