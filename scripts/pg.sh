#!/usr/bin/env bash
# Starts a throwaway PostgreSQL cluster in a temporary folder on a free loopback port and
# prints the environment the tests read (source it: `eval "$(scripts/pg.sh start)"`).
# `scripts/pg.sh stop <folder>` stops it and removes the folder.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

free_port() {
  python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

case "${1:-start}" in
start)
  dir=$(mktemp -d /tmp/zoze-pg.XXXXXX)
  chown postgres "$dir"
  port=$(free_port)
  password="zoze-test-$RANDOM$RANDOM"
  printf '%s\n' "$password" >"$dir/pwfile"
  chown postgres "$dir/pwfile"
  # The password stays in files and the environment: a command line is visible to every user.
  # Loopback TCP asks for it; the socket, in the postgres-only folder, lets postgres in as itself.
  su postgres -c "$bin/initdb -D '$dir/data' -U postgres --pwfile='$dir/pwfile' --auth-host=scram-sha-256 --auth-local=peer -E UTF8 --locale=C.UTF-8" >"$dir/initdb.log" 2>&1
  rm -f "$dir/pwfile"
  su postgres -c "$bin/pg_ctl -D '$dir/data' -l '$dir/server.log' -w -o \"-p $port -c listen_addresses=127.0.0.1 -k '$dir'\" start" >/dev/null
  su postgres -c "psql -h '$dir' -p $port -U postgres -qc 'CREATE DATABASE zoze_test'" >/dev/null
  echo "export ZOZE_TEST_PGDIR='$dir'"
  echo "export ZOZE_TEST_PGHOST=127.0.0.1"
  echo "export ZOZE_TEST_PGPORT=$port"
  echo "export ZOZE_TEST_PGUSER=postgres"
  echo "export ZOZE_TEST_PGPASSWORD='$password'"
  echo "export ZOZE_TEST_PGDATABASE=zoze_test"
  ;;
stop)
  dir=${2:?folder}
  su postgres -c "$bin/pg_ctl -D '$dir/data' -m fast -w stop" >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
esac
