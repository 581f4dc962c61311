#!/usr/bin/env bash
# wrk, a load client we did not write, on the standalone server and on nginx serving a login
# reply's bytes from a file: login, startGame and rounds (a start and its end in turn), one player
# per connection, at each of the given connection counts, each run beside a static run. The
# rounds run checks every reply (wrk's own count takes any 200) and prints how many were refused.
# The static runs are wrk as it drives nginx best (at most 8 threads, no script); the server's
# runs need a thread and the script per connection, which costs wrk itself more, so each count
# also ends with nginx driven that same way, and the shares against it are printed too (wrk
# counts that run's first request per connection, the server's harmless read, as a 404).
#   bench/server/run-wrk.sh BUILD_DIR [SECONDS] [CONNECTIONS...]   (default 10 s; 8 32 64)
# PARTS in the environment: the files the server's database is split into (default 4).
set -euo pipefail
BUILD=${1:?build directory}
SECS=${2:-10}
shift $(( $# >= 2 ? 2 : $# ))
COUNTS=("$@")
[ ${#COUNTS[@]} -gt 0 ] || COUNTS=(8 32 64)
HERE=$(cd "$(dirname "$0")" && pwd)
SERVER="$BUILD/server/quillet-server"
LOAD="$BUILD/bench/server/server_load"
. "$HERE/common.sh"
make_work
SPORT=$(free_port)
NPORT=$(free_port)
bench_economy
start_server "$SERVER" "$SPORT" --config "$WORK/economy.json" --threads 64 --parts "${PARTS:-4}"
start_nginx "$SPORT" "$NPORT"
sleep 0.3
echo "reply size: $(wc -c < "$WORK/reply.txt") bytes; $SECS s per run; ${PARTS:-4} database files; $(nproc) cores, load: $(cut -d' ' -f1-3 /proc/loadavg)"
run() {  # NAME CONNS URL [PREFIX [check]]
  local out
  if [ -n "${4:-}" ]; then
    out=$(wrk -t "$2" -c "$2" -d "${SECS}s" --latency -s "$HERE/wrk-paths.lua" "$3" -- "$4" "${5:-}")
  else
    out=$(wrk -t "$(( $2 < 8 ? $2 : 8 ))" -c "$2" -d "${SECS}s" --latency "$3")
  fi
  local rps p99 errors
  rps=$(awk '/Requests\/sec/ {printf "%d", $2}' <<< "$out")
  p99=$(awk '$1 == "99%" {print $2}' <<< "$out")
  errors=$(awk '/Non-2xx|Socket errors|refused:/' <<< "$out" | tr '\n' ' ')
  echo "$1 connections=$2 rps=$rps p99=$p99 $errors" >&2
  echo "$rps"
}
for c in "${COUNTS[@]}"; do
  # One player per connection.
  "$LOAD" paths 127.0.0.1 "$SPORT" 1 "$c" "$WORK/rounds"
  for w in $(seq "$c"); do
    head -1 "$WORK/rounds-$w.txt" > "$WORK/start-$w.txt"
    echo "/logic/login.php?channelId=bench&coordinate=116.4;39.9;x&img=1&sex=0&username=wrk$w" > "$WORK/login-$w.txt"
  done
  s1=$(run static "$c" "http://127.0.0.1:$NPORT/reply.txt")
  login=$(run login "$c" "http://127.0.0.1:$SPORT" "$WORK/login")
  s2=$(run static "$c" "http://127.0.0.1:$NPORT/reply.txt")
  start=$(run startGame "$c" "http://127.0.0.1:$SPORT" "$WORK/start")
  s3=$(run static "$c" "http://127.0.0.1:$NPORT/reply.txt")
  # The players' rounds, written after the startGame run, which counted rounds of theirs too; enough
  # for 150 000 endGames a second in all (past them the list starts over and is refused).
  "$LOAD" paths 127.0.0.1 "$SPORT" $(( 150000 * SECS / c )) "$c" "$WORK/rounds"
  rounds=$(run rounds "$c" "http://127.0.0.1:$SPORT" "$WORK/rounds" check)
  s4=$(run static "$c" "http://127.0.0.1:$NPORT/reply.txt")
  for w in $(seq "$c"); do echo /reply.txt > "$WORK/static-$w.txt"; done
  same=$(run static-scripted "$c" "http://127.0.0.1:$NPORT" "$WORK/static")
  echo "connections $c: login $(( 200 * login / (s1 + s2) ))%, startGame $(( 200 * start / (s2 + s3) ))%, rounds (all requests) $(( 200 * rounds / (s3 + s4) ))% of the static runs on either side"
  echo "connections $c, against nginx driven as the server is ($same requests/s): login $(( 100 * login / same ))%, startGame $(( 100 * start / same ))%, rounds $(( 100 * rounds / same ))%"
done
stop_nginx
