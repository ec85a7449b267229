#!/usr/bin/env bash
# no_sound_card.sh EXE WORKDIR
# Starts the windowed game on a virtual X server with ALSA pointed at a card
# that does not exist (so the sound device fails to open on any machine, with
# or without a real card), and checks what reaches the console: the game's one
# "playing silently" line and nothing from ALSA. Headless, nothing at all.
set -euo pipefail
exe=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=../own_x_server.sh
source "$(dirname "$0")/../own_x_server.sh"
in_own_x_server 1280x720x24 "$0" "$exe" "$work"

export SDL_AUDIODRIVER=alsa ALSA_CARD=pellbrook-no-such-card
# The X11 client libraries keep allocations of their own until exit (see tests/e2e).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

"$exe" --frames 20 --data-dir "$work/data" >"$work/out.txt" 2>"$work/err.txt" || fail "the game exited $?: $(cat "$work/err.txt")"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || { cat "$work/err.txt" >&2; fail "expected one line on stderr"; }
grep -q 'playing silently' "$work/err.txt" || { cat "$work/err.txt" >&2; fail "no line saying the game plays silently"; }
if grep -qi 'alsa lib' "$work/err.txt" "$work/out.txt"; then fail "ALSA printed to the console"; fi
[ ! -s "$work/out.txt" ] || { cat "$work/out.txt" >&2; fail "unexpected output on stdout"; }

# The libraries' messages are not lost: they are in the debug log.
"$exe" --frames 5 --data-dir "$work/data" --log-level debug >/dev/null 2>"$work/debug.txt" || fail "debug run exited $?"
grep -q '^\[pellbrook\] debug: ALSA ' "$work/debug.txt" || { cat "$work/debug.txt" >&2; fail "ALSA's messages are not in the debug log"; }
# So is the renderer the window chose, and why.
grep -q '^\[pellbrook\] debug: renderer: ' "$work/debug.txt" || { cat "$work/debug.txt" >&2; fail "the renderer's choice is not in the debug log"; }
if grep -q '^ALSA lib' "$work/debug.txt"; then fail "ALSA printed to the console at debug level"; fi

# Headless plays no sound and says nothing about it.
"$exe" --headless --frames 20 --data-dir "$work/data" >"$work/hl_out.txt" 2>"$work/hl_err.txt" || fail "headless exited $?"
[ ! -s "$work/hl_err.txt" ] && [ ! -s "$work/hl_out.txt" ] || { cat "$work/hl_err.txt" >&2; fail "headless printed something"; }
echo ok
