#!/usr/bin/env bash
# The online leaderboards end to end, on this machine only: a real PostgreSQL 15
# cluster in a temporary folder (Unix socket, unprivileged user), the server
# on a loopback port with one validator, and the headless game.
#   1. player A opts in on the leaderboard screen and signs in; the bot plays an
#      endless battle; the report is validated and A's dump shows the rank;
#   2. refusals with their reasons: an edited score, a replay signed by another
#      player's key, a foreign game version, a damaged replay, a request sent twice;
#   3. a report made while the server is down arrives once it is back, once;
#   4. the server killed in the middle of a validation (the replaying game held
#      stopped) counts the report exactly once after a restart.
set -euo pipefail
game="$1"; server="$2"; tool="$3"; work="$4"
rm -rf "$work"; mkdir -p "$work"
here="$(cd "$(dirname "$0")" && pwd)"
# The cluster and the validators' folders under /tmp, which the unprivileged
# user can reach wherever the build is.
outside="$(mktemp -d /tmp/pellbrook-e2e-XXXXXX)"; chmod 755 "$outside"
pg="$outside/pg"
pgtool="$here/../../tools/server/postgres.sh"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill -9 -- "-$server_pid" 2>/dev/null || true
  "$pgtool" stop "$pg" || true
  rm -rf "$outside"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- server log" >&2; tail -30 "$work/server.log" >&2 || true; exit 1; }

db="$("$pgtool" start "$pg")"
as=(); user_opt=(); game_opt=()
if [ "$(id -u)" -eq 0 ]; then
  as=(runuser -u nobody --); user_opt=(--user nobody)
  # A build the unprivileged user cannot reach (under /root, say): the validators get a copy.
  if ! runuser -u nobody -- test -x "$game" || ! runuser -u nobody -- test -r "$(dirname "$game")/assets"; then
    mkdir -p "$outside/game"
    cp "$game" "$outside/game/pellbrook"
    cp -r "$(dirname "$game")/assets" "$outside/game/assets"
    chmod -R a+rX "$outside/game"
    game_opt=(--game "$outside/game/pellbrook")
  fi
fi
sql() { "${as[@]}" psql "$db" -Atc "$1"; }
# The validators' sandbox folders appear here, so the test can see a validation begin.
tmp="$outside/tmp"; mkdir -p "$tmp"; chmod 1777 "$tmp"
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
url="http://127.0.0.1:$port"

start_server() {
  TMPDIR="$tmp" setsid "$server" --listen "127.0.0.1:$port" --database "$db" --validators 1 "${user_opt[@]}" "${game_opt[@]}" \
    >>"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do curl -sf "$url/v1/health" >/dev/null && return 0; sleep 0.1; done
  fail "the server did not start"
}
stop_server() { kill -TERM "$server_pid"; wait "$server_pid" || true; server_pid=""; }
json() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))" "$@"; }
# report_tool's answer: "STATUS BODY"
expect() {  # expect WHAT STATUS TEXT -- command...
  local what="$1" status="$2" text="$3"; shift 4
  local out; out="$("$@")"
  [[ "$out" == "$status "* ]] || fail "$what: expected HTTP $status, got: $out"
  [[ "$out" == *"$text"* ]] || fail "$what: the answer does not say \"$text\": $out"
  echo "ok: $what: ${out:0:160}"
}
wait_report() {  # wait_report KEY ID STATE -> prints the report's reason
  for _ in $(seq 300); do
    local r; r="$("$tool" "$url" "$1" get /v1/reports)"
    local s; s="$(python3 -c "import json,sys; d=json.loads(sys.argv[1].split(' ',1)[1]); print(next((x['state']+'|'+x['reason'] for x in d['reports'] if x['report']==int(sys.argv[2])),'none|'))" "$r" "$2")"
    if [ "${s%%|*}" = "$3" ]; then echo "${s#*|}"; return 0; fi
    if [ "${s%%|*}" != queued ]; then fail "report $2 is ${s%%|*}, not $3: ${s#*|}"; fi
    sleep 0.1
  done
  fail "report $2 was not validated in time"
}
report_id() { python3 -c "import json,sys; print(json.loads(sys.argv[1].split(' ',1)[1])['report'])" "$1"; }

start_server

# --- 1. A signs in through the game, plays, is ranked -----------------------------------------
A="$work/a"
cat >"$work/optin.txt" <<SCRIPT
await scene title 3600
await popup firstoptionmgr 3600
wait 30
press offbtn
wait 30
press centerbtn
await popup gamecentermgr 600
wait 30
press lbbtn
wait 10
press onlineyesbtn
wait 5
await online_settled 6000
dump $work/optin.json
SCRIPT
cat >"$work/settle.txt" <<SCRIPT
wait 5
await online_settled 6000
dump $work/settled.json
SCRIPT
"$game" --headless --data-dir "$A" --server "$url" --script "$work/optin.txt" >/dev/null
[ "$(json "$work/optin.json" "d['services']['online']['signed_in']")" = True ] || fail "A is not signed in after opting in"
player_a="$(json "$work/optin.json" "d['services']['online']['player']")"
[ "$(stat -c %a "$A/online/player.key")" = 600 ] || fail "the player key is readable by others"
line="$("$game" --headless --data-dir "$A" --server "$url" --bot-random --mode endless --seed 5)"
score="$(sed -n 's/.* score=\([0-9]*\).*/\1/p' <<<"$line")"; turns="$(sed -n 's/.* turns=\([0-9]*\).*/\1/p' <<<"$line")"
"$game" --headless --data-dir "$A" --server "$url" --script "$work/settle.txt" >/dev/null
on="d['services']['online']"
[ "$(json "$work/settled.json" "$on['reports'][0]['state']")" = accepted ] || fail "A's battle was not accepted: $(json "$work/settled.json" "$on")"
[ "$(json "$work/settled.json" "[b['rank'] for b in $on['boards']]")" = "[1, 1, 1]" ] || fail "A's dump does not show rank 1 on the three boards"
[ "$(json "$work/settled.json" "[b['value'] for b in $on['boards']]")" = "[$turns, $score, $score]" ] || fail "A's boards do not hold turns $turns and score $score"
echo "ok: $player_a played (score $score, turns $turns), the validator accepted it, the dump shows rank 1"

# --- 2. refusals ----------------------------------------------------------------------------------
B="$work/b"; kb="$work/b.key"; kc="$work/c.key"
"$game" --headless --data-dir "$B" --bot-random --mode endless --seed 7 >"$work/b.line"
rb="$(ls "$B"/replays/*.pbreplay | head -1)"
bscore="$(sed -n 's/.* score=\([0-9]*\).*/\1/p' "$work/b.line")"; bturns="$(sed -n 's/.* turns=\([0-9]*\).*/\1/p' "$work/b.line")"
expect "B registers" 201 '"name":"Tester B"' -- "$tool" "$url" "$kb" register "Tester B"
expect "C may not take B's name" 409 "taken" -- "$tool" "$url" "$kc" register "tester b"
expect "a bad name is refused" 400 "characters" -- "$tool" "$url" "$kc" register "x"
expect "C registers" 201 '"player"' -- "$tool" "$url" "$kc" register "Tester-C"
out="$("$tool" "$url" "$kb" report "$rb" endless 1 $((bscore + 500)) "$bturns")"
reason="$(wait_report "$kb" "$(report_id "$out")" refused)"
[[ "$reason" == *"score $bscore (reported $((bscore + 500)))"* ]] || fail "the edited score's reason: $reason"
echo "ok: an edited score is refused: $reason"
expect "a replay signed by another player's key" 422 "signed by another player's key" -- "$tool" "$url" "$kc" report "$rb" endless 1 "$bscore" "$bturns" "$kb"
sed 's/^game .*/game 0.0.1/' "$rb" >"$work/foreign.pbreplay"
expect "a foreign version" 422 "made by game version 0.0.1" -- "$tool" "$url" "$kc" report "$work/foreign.pbreplay" endless 1 "$bscore" "$bturns"
python3 - "$rb" "$work/damaged.pbreplay" <<'PY'
import sys
t = open(sys.argv[1]).read().split('\n')
i = len(t) // 2
t[i] = t[i].replace('1', '2', 1) if '1' in t[i] else t[i] + '0'
open(sys.argv[2], 'w').write('\n'.join(t))
PY
out="$("$tool" "$url" "$kc" report "$work/damaged.pbreplay" endless 1 "$bscore" "$bturns")"
reason="$(wait_report "$kc" "$(report_id "$out")" refused)"
[[ "$reason" == *"damaged"* ]] || fail "the damaged replay's reason: $reason"
echo "ok: a damaged replay is refused: $reason"
python3 -c "import json; print(json.dumps({'name': 'Again'}))" >"$work/again.json"
out="$("$tool" "$url" "$work/d.key" resend /v1/players "$work/again.json" | tail -1)"
[[ "$out" == "401 "*"already made once"* ]] || fail "a request sent twice was not refused: $out"
echo "ok: a request sent twice is refused: $out"
out="$("$tool" "$url" "$kb" report "$rb" endless 1 "$bscore" "$bturns")"
wait_report "$kb" "$(report_id "$out")" accepted >/dev/null
expect "the same replay again counts once" 200 '"duplicate":true' -- "$tool" "$url" "$kb" report "$rb" endless 1 "$bscore" "$bturns"
expect "and not for another player" 409 "already reported by another player" -- "$tool" "$url" "$kc" report "$rb" endless 1 "$bscore" "$bturns" "$kc"

# --- 3. reported while the server is down ----------------------------------------------------------
stop_server
"$game" --headless --data-dir "$A" --server "$url" --bot-random --mode endless --seed 6 --dump-state "$work/down.json" >"$work/a2.line"
[ "$(json "$work/down.json" "$on['offline'] and $on['pending'] >= 1")" = True ] || fail "the report made while the server was down is not pending: $(json "$work/down.json" "$on")"
[ "$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(\"SELECT count(*) FROM pending WHERE method = 'REPORT'\").fetchone()[0])" "$A/online/online.db")" = 1 ] \
  || fail "the report made while the server was down is not in the store"
a2score="$(sed -n 's/.* score=\([0-9]*\).*/\1/p' "$work/a2.line")"
start_server
"$game" --headless --data-dir "$A" --server "$url" --script "$work/settle.txt" >/dev/null
"$game" --headless --data-dir "$A" --server "$url" --script "$work/settle.txt" >/dev/null
[ "$(json "$work/settled.json" "[r['state'] for r in $on['reports']]")" = "['accepted', 'accepted']" ] || fail "A's reports after the server came back: $(json "$work/settled.json" "$on['reports']")"
[ "$(json "$work/settled.json" "$on['boards'][2]['value']")" = $((score + a2score)) ] || fail "A's total is not the two battles' sum once"
echo "ok: the report made while the server was down arrived once it was back, once"

# --- 4. killed in the middle of a validation ---------------------------------------------------------
"$game" --headless --data-dir "$B" --bot-random --mode endless --seed 8 >"$work/b2.line"
rb2="$(ls -t "$B"/replays/*.pbreplay | head -1)"
b2score="$(sed -n 's/.* score=\([0-9]*\).*/\1/p' "$work/b2.line")"; b2turns="$(sed -n 's/.* turns=\([0-9]*\).*/\1/p' "$work/b2.line")"
validator="$(sed -n 's/.*validator \([0-9]*\) started.*/\1/p' "$work/server.log" | tail -1)"
# Freeze the validator the moment its sandbox folder appears: its transaction
# holds the report; freeze its game too if it has started one.
shopt -s nullglob
"$tool" "$url" "$kb" report "$rb2" endless 1 "$b2score" "$b2turns" >"$work/b2.report" &
seen=""; SECONDS=0
while [ $SECONDS -lt 20 ]; do
  boxes=("$tmp"/pellbrook-validate-*)
  if [ ${#boxes[@]} -gt 0 ]; then kill -STOP "$validator"; seen=1; break; fi
done
wait $!
[ -n "$seen" ] || fail "no validation was seen to begin"
id="$(report_id "$(cat "$work/b2.report")")"
held="$(pgrep -P "$validator" || true)"
[ -n "$held" ] && kill -STOP "$held"
[ "$(sql "SELECT state FROM reports WHERE id = $id")" = queued ] || fail "report $id was settled before the kill"
kill -9 -- "-$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""
gone() { [ ! -e "/proc/$1" ] || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
for p in "$validator" $held; do
  for _ in $(seq 50); do gone "$p" && break; sleep 0.1; done
  gone "$p" || fail "process $p (the validator or its game) outlived the kill"
done
[ "$(sql "SELECT state FROM reports WHERE id = $id")" = queued ] || fail "the killed validation left report $id settled"
start_server
wait_report "$kb" "$id" accepted >/dev/null
[ "$(sql "SELECT count(*) FROM reports WHERE state = 'accepted' AND digest = (SELECT digest FROM reports WHERE id = $id)")" = 1 ] \
  || fail "report $id is counted more than once"
bad="$(sql "SELECT count(*) FROM scores s WHERE board = 'ATP Rank' AND value <> (SELECT sum(score) FROM reports r WHERE r.player_id = s.player_id AND state = 'accepted')")"
[ "$bad" = 0 ] || fail "a total does not equal its player's accepted battles"
[ "$(sql "SELECT value FROM scores s JOIN players p ON p.id = s.player_id WHERE board = 'ATP Rank' AND p.name = 'Tester B'")" = $((bscore + b2score)) ] \
  || fail "B's total is not the sum of B's two battles"
echo "ok: a server killed mid-validation (its game ${held:+started and }held) counted the report once after its restart"
stop_server
echo "all server end-to-end checks passed"
