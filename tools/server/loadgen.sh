#!/usr/bin/env bash
# Measures one machine running pellbrook-server, on loopback only, bounded in
# time and count (about two minutes):
#   - rank queries: signed board requests (top 100, the player's own rank and
#     the ten around it) on boards of 1,000,000 scores each, for SECONDS with
#     THREADS clients, at most 2,000,000 requests: requests per second and p99;
#   - validation: BATTLES recorded endless battles queued at once, validated by
#     one validator process, then by VALIDATORS: replays per second per core.
#   tools/server/loadgen.sh BUILD_DIR [SECONDS=20] [THREADS=8] [BATTLES=40] [VALIDATORS=4]
set -euo pipefail
build="$(cd "$1" && pwd)"; seconds="${2:-20}"; threads="${3:-8}"; battles="${4:-40}"; validators="${5:-4}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/pellbrook-load-XXXXXX)"; chmod 755 "$work"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null; wait 2>/dev/null || true; "$here/postgres.sh" stop "$work/pg"; rm -rf "$work"; }
trap cleanup EXIT
db="$("$here/postgres.sh" start "$work/pg")"
as=(); user_opt=()
if [ "$(id -u)" -eq 0 ]; then as=(runuser -u nobody --); user_opt=(--user nobody); fi
sql() { "${as[@]}" psql -q "$db" -v ON_ERROR_STOP=1 "$@"; }
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
url="http://127.0.0.1:$port"
start_server() {
  "$build/pellbrook-server" --listen "127.0.0.1:$port" --database "$db" "${user_opt[@]}" --rate-address 0 --rate-key 0 \
    --threads "$threads" "$@" >>"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do curl -sf "$url/v1/health" >/dev/null && return 0; sleep 0.1; done
  echo "the server did not start" >&2; cat "$work/server.log" >&2; exit 1
}
stop_server() { kill -TERM "$server_pid"; wait "$server_pid" || true; server_pid=""; }

start_server --validators 0   # makes the schema
"$build/tools/server/pb_loadgen" players 1000 "$work/keys" "$work/players.sql"
chmod 644 "$work/players.sql"
sql -f "$work/players.sql"
echo "filling the three boards to 1,000,000 scores each ..."
sql -c "INSERT INTO players (public_key, name, name_key) SELECT 'fill' || g, 'Fill-' || g, 'fill-' || g FROM generate_series(1, 999000) g" \
    -c "INSERT INTO scores (board, player_id, value, report_id) SELECT b, id, (random() * 100000)::bigint, id FROM players, unnest(ARRAY['Survival Rank', 'Socre Rank', 'ATP Rank']) b WHERE name LIKE 'Fill-%'" \
    -c "VACUUM ANALYZE"
sql -Atc "SELECT board, count(*) FROM scores GROUP BY board ORDER BY board"
"$build/tools/server/pb_loadgen" ranks "$url" "$work/keys" "$seconds" 2000000 "$threads" | tee "$work/ranks.txt"
stop_server

echo "recording $battles battles ..."
mkdir -p "$work/battles"
for i in $(seq "$battles"); do
  line="$("$build/pellbrook" --headless --data-dir "$work/battles/$i" --bot-random --mode endless --seed "$((100 + i))")"
  f="$(ls "$work/battles/$i"/replays/*.pbreplay)"
  chmod -R a+rX "$work/battles/$i"
  score="$(sed -n 's/.* score=\([0-9]*\).*/\1/p' <<<"$line")"; turns="$(sed -n 's/.* turns=\([0-9]*\).*/\1/p' <<<"$line")"
  echo "INSERT INTO reports (player_id, digest, game_version, mode, stage, score, turns, replay) SELECT 1, encode(sha256(convert_to(t, 'UTF8')), 'hex'), '$("$build/pellbrook" --version | cut -d' ' -f2)', 'endless', 1, $score, $turns, t FROM pg_read_file('$f') t;" >>"$work/reports.sql"
done
chmod 644 "$work/reports.sql"
measure() {  # measure VALIDATORS
  sql -c "UPDATE reports SET state = 'queued', reason = ''"
  local t0; t0="$(date +%s.%N)"
  start_server --validators "$1"
  while [ "$(sql -Atc "SELECT count(*) FROM reports WHERE state = 'queued'")" != 0 ]; do sleep 0.05; done
  local t1; t1="$(date +%s.%N)"
  stop_server
  local accepted; accepted="$(sql -Atc "SELECT count(*) FROM reports WHERE state = 'accepted'")"
  python3 -c "import sys; n,v,t=int(sys.argv[1]),int(sys.argv[2]),float(sys.argv[3]); print(f'validation: {n} replays, {v} validator(s): {t:.2f} s, {n/t:.1f} replays per second, {n/t/v:.1f} per validator; {sys.argv[4]} accepted')" \
    "$battles" "$1" "$(python3 -c "print($t1 - $t0)")" "$accepted"
}
sql -f "$work/reports.sql"
frames="$(sql -Atc "SELECT avg(substring(replay from 'frames ([0-9]+)')::int)::int FROM reports")"
echo "battles of $frames frames on average (60 frames a second of play)"
measure 1 | tee -a "$work/ranks.txt"
measure "$validators" | tee -a "$work/ranks.txt"
