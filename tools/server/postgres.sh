#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster in a folder, for trying the server and for
# its tests: made with initdb, reached only through a Unix socket in that
# folder (no TCP port), peer authentication. Started as root, it runs as the
# unprivileged user nobody (PostgreSQL refuses root), or as PB_PG_USER.
#
#   postgres.sh start DIR   makes and starts the cluster, creates the database
#                           "pellbrook", prints its libpq address
#   postgres.sh stop DIR    stops it (the folder stays; remove it yourself)
set -euo pipefail
cmd="${1:-}"; dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then echo "usage: $0 start|stop DIR" >&2; exit 2; fi
bin="$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true)"
[ -x "$bin/initdb" ] || { echo "postgres.sh: PostgreSQL 15 is not installed (Debian: postgresql-15)" >&2; exit 1; }
as=()
user="$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
  user="${PB_PG_USER:-nobody}"
  as=(runuser -u "$user" --)
fi
case "$cmd" in
  start)
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    [ "$(id -u)" -eq 0 ] && chown "$user" "$dir"
    chmod 700 "$dir"
    "${as[@]}" "$bin/initdb" -D "$dir/data" -U "$user" --auth=peer -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    # Socket only, in the cluster's own folder; small, quick, not durable (a test cluster).
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/postgres.log" -w -t 60 \
      -o "-c listen_addresses='' -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
      start >/dev/null || { cat "$dir/postgres.log" >&2; exit 1; }
    "${as[@]}" "$bin/createdb" -h "$dir" -U "$user" pellbrook
    echo "host=$dir dbname=pellbrook user=$user"
    ;;
  stop)
    dir="$(cd "$dir" && pwd)"
    [ -d "$dir/data" ] && "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
