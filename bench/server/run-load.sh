#!/usr/bin/env bash
# Loopback load on the standalone server (login, startGame, endGame, and rounds: a start and an end
# in turn) and on nginx serving a fixed reply of the same size as a login reply, 20 s each, with
# the same bounded client.
# The same bytes also come from the server's HTTP layer with nothing behind it (fixed_reply).
#   bench/server/run-load.sh BUILD_DIR [SECONDS] [CONNECTIONS] [PARTS]
# PARTS: the files the server's database is split into (default 4), each with a writer of its own.
set -euo pipefail
BUILD=${1:?build directory}
SECS=${2:-20}
CONNS=${3:-8}
PARTS=${4:-4}
SERVER="$BUILD/server/quillet-server"
LOAD="$BUILD/bench/server/server_load"
FIXED="$BUILD/bench/server/fixed_reply"
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/common.sh"
make_work
SPORT=$(free_port)
NPORT=$(free_port)
FPORT=$(free_port)

bench_economy
THREADS=$(( 2 * CONNS > 64 ? 2 * CONNS : 64 ))  # the server's default, and a spare worker per connection
start_server "$SERVER" "$SPORT" --config "$WORK/economy.json" --threads "$THREADS" --parts "$PARTS"
# The static reply: a login reply's bytes, served by nginx from a file.
start_nginx "$SPORT" "$NPORT"
"$FIXED" "$FPORT" "$WORK/reply.txt" "$THREADS" &
echo $! > "$WORK/fixed.pid"
sleep 0.3

echo "reply size: $(wc -c < "$WORK/reply.txt") bytes; $SECS s per run, $CONNS connections, $PARTS database files, $(nproc) cores, load: $(cut -d" " -f1-3 /proc/loadavg)"
# The machine's speed drifts over a run of minutes, by a fifth at times: the static reply is
# served before each of the server's runs and after the last, and each run is compared with the
# mean of the static runs on either side of it.
rps() { sed -n 's/.* rps=\([0-9]*\).*/\1/p' <<< "$1"; }
served() { sed -n 's/.*with its starts: \([0-9]*\).*/\1/p' <<< "$1"; }
busy() { sed -n 's/.*connections busy: \([0-9]*\).*/\1/p' <<< "$1"; }
statics=()
results=()
line=$("$LOAD" static 127.0.0.1 "$NPORT" "$SECS" "$CONNS" /reply.txt); echo "$line"
statics+=("$(rps "$line")")
for mode in login startGame endGame rounds; do
  # What the server's threads spent: a second line, which the shares below do not read.
  line=$(QUILLET_SERVER_PID=$(cat "$WORK/server.pid") "$LOAD" "$mode" 127.0.0.1 "$SPORT" "$SECS" "$CONNS"); echo "$line"
  results+=("$line")
  line=$("$LOAD" static 127.0.0.1 "$NPORT" "$SECS" "$CONNS" /reply.txt); echo "$line"
  statics+=("$(rps "$line")")
done
# The same bytes from the server's HTTP layer with nothing behind it, beside the last static run.
fixed=$(QUILLET_SERVER_PID=$(cat "$WORK/fixed.pid") "$LOAD" static 127.0.0.1 "$FPORT" "$SECS" "$CONNS" /reply.txt); echo "${fixed/static    /http-only}"
sum=0
for v in "${statics[@]}"; do sum=$(( sum + v )); done
echo "static mean: $(( sum / ${#statics[@]} )) requests/s (runs: ${statics[*]}); the HTTP layer alone: $(( 100 * $(rps "$fixed") / ${statics[-1]} ))% of the last"
for i in "${!results[@]}"; do
  line=${results[$i]}
  mode=${line%% *}
  static=$(( (${statics[$i]} + ${statics[$((i + 1))]}) / 2 ))
  share=$(( 100 * $(rps "$line") / static ))
  extra=""
  if [ -n "$(served "$line")" ]; then extra=", $(( 100 * $(served "$line") / static ))% counting its starts"; fi
  if [ -n "$(busy "$line")" ]; then extra=", $(( 100 * $(busy "$line") / static ))% while all connections were busy"; fi
  echo "$mode: ${share}% of static ($static requests/s around it)$extra"
done
stop_nginx
