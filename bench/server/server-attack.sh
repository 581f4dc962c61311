#!/usr/bin/env bash
# The attacks of a hostile client on a fresh standalone server, at full size, with figures:
# slowloris and idle connections held open while valid logins are timed, then a request of a
# million header lines, a 256 MiB body and an 800-range picture request, and the server's
# resident size before, throughout and after.
#   bench/server/server-attack.sh BUILD_DIR [SLOWLORIS IDLE LOGINS HEADER_LINES BODY_MIB RANGES]
# Every count defaults to the full size (200 5000 100 1000000 256 800).
set -euo pipefail
BUILD=${1:?build directory}
shift
SERVER="$BUILD/server/quillet-server"
ATTACK="$BUILD/bench/server/server_attack"
. "$(cd "$(dirname "$0")" && pwd)/common.sh"
make_work
# Thousands of connections on the client's side too.
ulimit -n "$(ulimit -Hn)"

PORT=$(free_port)
start_server "$SERVER" "$PORT"
echo "server on port $PORT; $(nproc) cores, load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$ATTACK" 127.0.0.1 "$PORT" "$(cat "$WORK/server.pid")" "$@"
kill -0 "$(cat "$WORK/server.pid")" && echo "the server is still up"
