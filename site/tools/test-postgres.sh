#!/usr/bin/env bash
# A throwaway PostgreSQL for the site's tests and benchmark: its own folder, a
# loopback port, trusted local connections as user "olvane". PostgreSQL refuses
# to run as root, so under root it runs as the olvane-pg system user
# (scripts/setup.sh creates it), which owns the folder.
#   test-postgres.sh create DIR PORT [NAME=VALUE]...  new cluster, started; prints its conninfo
#   test-postgres.sh start DIR | stop DIR              the same cluster again, or a fast stop
#   test-postgres.sh destroy DIR                       stops it at once and removes DIR
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
command=${1:?command}
dir=${2:?folder}

as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u olvane-pg -- "$@"
  else
    "$@"
  fi
}

case $command in
  create)
    port=${3:?port}
    shift 3
    [ -x "$bin/initdb" ] || { echo "test-postgres: $bin/initdb missing (scripts/setup.sh)" >&2; exit 1; }
    mkdir -p "$dir"
    if [ "$(id -u)" = 0 ]; then
      id -u olvane-pg >/dev/null 2>&1 || { echo "test-postgres: no olvane-pg user (scripts/setup.sh)" >&2; exit 1; }
      chown olvane-pg: "$dir"
    fi
    as_owner "$bin/initdb" -D "$dir/data" -U olvane --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
      --no-sync >"$dir/initdb.log"
    {
      echo "listen_addresses = '127.0.0.1'"
      echo "port = $port"
      echo "unix_socket_directories = '$dir'"
      for setting in "$@"; do echo "${setting%%=*} = '${setting#*=}'"; done
    } >>"$dir/data/postgresql.conf"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s start
    echo "host=127.0.0.1 port=$port user=olvane dbname=postgres"
    ;;
  start) as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s start ;;
  stop) as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -s stop ;;
  destroy)
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -s stop || true
    fi
    rm -rf "$dir"
    ;;
  *) echo "test-postgres: unknown command $command" >&2; exit 2 ;;
esac
