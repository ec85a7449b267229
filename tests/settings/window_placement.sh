#!/usr/bin/env bash
# The window's placement across real windowed starts on a virtual X server
# (1600 x 900, no window manager): moved and resized, it opens there again;
# a position off every display is not taken back, the size is; --size wins
# over the kept size; F11 is kept as fullscreen and the next start opens
# fullscreen with the windowed size still kept for later.
# Each start is ended by SIGTERM, which quits the game cleanly.
set -euo pipefail
exe="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"

# shellcheck source=../own_x_server.sh
source "$(dirname "$0")/../own_x_server.sh"
in_own_x_server 1600x900x24 "$0" "$exe" "$work"
export SDL_AUDIODRIVER=dummy
# The X and D-Bus libraries keep a few allocations to the end of the process.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
db="$work/data/progress.db"
pid=""
win=""

fail() { echo "FAIL: $*" >&2; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

start() {
    "$exe" --data-dir "$work/data" "$@" >>"$work/out.txt" 2>&1 &
    pid=$!
    win=""
    for _ in $(seq 300); do
        win=$(xdotool search --name '^Pellbrook$' 2>/dev/null | head -1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window"
    sleep 1.0  # past the placement at start
}

# Waits up to 20 s (a loaded machine) for a command's output to be the expected text.
wait_for() {  # expected command...
    local want="$1" got=""
    shift
    for _ in $(seq 200); do
        got=$("$@")
        [ "$got" = "$want" ] && return 0
        sleep 0.1
    done
    echo "$got"
    return 1
}

placement() { echo "$(stored windowx),$(stored windowy) $(stored windoww)x$(stored windowh)"; }

stop() {
    kill -TERM "$pid"
    wait "$pid" || fail "the game did not end cleanly"
    pid=""
}

geometry() {  # "X,Y WxH"
    xdotool getwindowgeometry "$win" | awk '/Position/ {p=$2} /Geometry/ {g=$2} END {print p " " g}'
}

stored() {
    python3 - "$db" "$1" <<'PY'
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("select value from kv where key = ?", (sys.argv[2],)).fetchone()
print(row[0] if row else "none")
PY
}

store() {
    python3 - "$db" "$1" "$2" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("update kv set value = ? where key = ?", (int(sys.argv[3]), sys.argv[2]))
c.commit()
PY
}

# 1. A first start, moved and resized by the player; kept a moment later.
start
xdotool windowsize "$win" 1000 600
xdotool windowmove "$win" 200 150
got=$(wait_for "200,150 1000x600" placement) || fail "placement not kept while running: $got"
stop

# 2. It opens there again.
start
got=$(wait_for "200,150 1000x600" geometry) || fail "not restored: $got"
stop

# 3. A position beyond every display: the size comes back, the position does not.
store windowx 5000
start
g=$(geometry)
[ "${g#* }" = "1000x600" ] || fail "size not restored with an off-display position: $g"
x=${g%%,*}
[ "$x" -lt 1600 ] || fail "opened off the display: $g"
stop

# 4. --size sets the size for the run; the kept position still applies.
store windowx 200
store windowy 150
start --size 800x500
got=$(wait_for "200,150 800x500" geometry) || fail "--size did not win: $got"
stop
store windoww 1000
store windowh 600

# 5. F11 goes fullscreen and is kept; the next start opens fullscreen. With no
# window manager the X server leaves the window as it is, so the window's own
# state is read from the state dump.
start
xdotool key --window "$win" F11
got=$(wait_for 1 stored isfullscreen) || fail "fullscreen not kept"
stop
[ "$(stored windoww)x$(stored windowh)" = "1000x600" ] || fail "the windowed size was lost to fullscreen"
printf 'wait 30\ndump %s\n' "$work/full.json" >"$work/full.txt"
start --script "$work/full.txt"
for _ in $(seq 200); do [ -s "$work/full.json" ] && break; sleep 0.1; done
stop
python3 - "$work/full.json" <<'PY' || fail "not fullscreen at start"
import json, sys
w = json.load(open(sys.argv[1]))["window"]
assert w["fullscreen"] is True, w
PY
echo "window placement: ok"
