#!/usr/bin/env bash
# Starts the real game in a 1280x720 window on a 1600x900 virtual X server
# that runs no window manager, presses F11 and checks that the window really
# covers the screen, that the game draws for that size and that a real click
# lands where the endless button is drawn; a second F11 brings the window
# back to its size and place.
set -euo pipefail
exe="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"

# shellcheck source=../own_x_server.sh
source "$(dirname "$0")/../own_x_server.sh"
in_own_x_server 1600x900x24 "$0" "$exe" "$work"

cat >"$work/watch.txt" <<SCRIPT
await scene title 3600
wait 30
dump $work/title.json
await scene game 36000
wait 10
dump $work/game.json
SCRIPT

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$exe" --scene title --size 1280x720 --seed 5 --script "$work/watch.txt" --dump-state "$work/end.json" \
    --data-dir "$work/data" >"$work/out.txt" 2>&1 &
game=$!
cleanup() { kill "$game" 2>/dev/null || true; }
trap cleanup EXIT
fail() { echo "$1"; cat "$work/out.txt"; exit 1; }

win=$(xdotool search --sync --onlyvisible --name '^Pellbrook$' | head -n 1)
for _ in $(seq 200); do [ -s "$work/title.json" ] && break; sleep 0.1; done
[ -s "$work/title.json" ] || fail "the title did not come up"

geometry() { xdotool getwindowgeometry --shell "$win" | tr '\n' ' '; }
echo "windowed: $(geometry)"
xdotool windowfocus --sync "$win"
xdotool key F11
sleep 1.5
full=$(geometry)
echo "after F11: $full"
case "$full" in *"X=0 Y=0 WIDTH=1600 HEIGHT=900"*) ;; *) fail "F11 left the window at $full" ;; esac

# The endless button, where the title draws it on a 1600x900 screen: the
# middle of the 1280x720 layout scaled by 1.25 (its rectangle in the dump,
# taken at 1280x720, scaled the same way).
at=$(python3 - "$work/title.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
x, y, w, h = [o["screen"] for o in d["objects"] if o["name"] == "infinitybtn" and o["active"]][-1]
print(round((x + w / 2) * 1.25), round((y + h / 2) * 1.25))
PY
)
xdotool mousemove $at
sleep 0.2
xdotool click 1
for _ in $(seq 100); do [ -s "$work/game.json" ] && break; sleep 0.1; done
[ -s "$work/game.json" ] || fail "the click did not land on the endless button"
python3 - "$work/game.json" <<'PY' || fail "the checks failed"
import json, sys
d = json.load(open(sys.argv[1]))
print("window:", d.get("window"))
assert d["window"]["size"] == [1600, 900] and d["window"]["fullscreen"], "the game does not know it is fullscreen"
PY

xdotool key F11
sleep 1.5
back=$(geometry)
echo "after the second F11: $back"
case "$back" in *"X=160 Y=90 WIDTH=1280 HEIGHT=720"*) ;; *) fail "the second F11 left the window at $back" ;; esac

kill -TERM "$game"
for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
wait "$game" || fail "the game exited with an error"
python3 - "$work/end.json" <<'PY' || fail "the checks failed"
import json, sys
d = json.load(open(sys.argv[1]))
print("end window:", d["window"])
assert d["window"]["size"] == [1280, 720] and not d["window"]["fullscreen"]
PY
