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
WORK=$(mktemp -d)
trap 'kill $(cat "$WORK"/server.pid 2>/dev/null) 2>/dev/null || true; rm -rf "$WORK"' EXIT
# Thousands of connections on the client's side too.
ulimit -n "$(ulimit -Hn)"

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$SERVER" --port "$PORT" --db "$WORK/attack.db" 2> "$WORK/server.log" &
echo $! > "$WORK/server.pid"
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$PORT/logic/getRank.php?type=3" > /dev/null && break; sleep 0.05; done
echo "server on port $PORT; $(nproc) cores, load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$ATTACK" 127.0.0.1 "$PORT" "$(cat "$WORK/server.pid")" "$@"
kill -0 "$(cat "$WORK/server.pid")" && echo "the server is still up"
