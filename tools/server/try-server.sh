#!/usr/bin/env bash
# A leaderboard server to try on this machine: PostgreSQL 15 in a temporary
# folder (Unix socket, unprivileged user) and pellbrook-server on
# 127.0.0.1:${PORT:-8080} with two validators. Ctrl+C stops both and removes
# the folder (and every score in it).
#   tools/server/try-server.sh BUILD_DIR
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
port="${PORT:-8080}"
work="$(mktemp -d /tmp/pellbrook-server-XXXXXX)"; chmod 755 "$work"
cleanup() {
  trap - EXIT INT TERM
  [ -n "${pid:-}" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  "$here/postgres.sh" stop "$work/pg"; rm -rf "$work"
}
trap cleanup EXIT INT TERM
db="$("$here/postgres.sh" start "$work/pg")"
user_opt=(); [ "$(id -u)" -eq 0 ] && user_opt=(--user nobody)
PELLBROOK_DATABASE="$db" "$build/pellbrook-server" --listen "127.0.0.1:$port" --validators 2 "${user_opt[@]}" &
pid=$!
sleep 1
echo "server: http://127.0.0.1:$port   (play: $build/pellbrook --server http://127.0.0.1:$port)"
wait "$pid"
