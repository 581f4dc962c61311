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
WORK=$(mktemp -d)
chmod 755 "$WORK"  # nginx workers run as another user
trap 'kill $(cat "$WORK"/*.pid 2>/dev/null) 2>/dev/null || true; rm -rf "$WORK"' EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
SPORT=$(free_port)
NPORT=$(free_port)
FPORT=$(free_port)

# Bench players start with hearts enough for every round of the run.
echo '{"newPlayer": {"mint": 3000, "diamonds": 30, "hearts": 10000000, "props": {}}}' > "$WORK/economy.json"
THREADS=$(( 2 * CONNS > 64 ? 2 * CONNS : 64 ))  # the server's default, and a spare worker per connection
"$SERVER" --port "$SPORT" --db "$WORK/bench.db" --config "$WORK/economy.json" --threads "$THREADS" --parts "$PARTS" 2> "$WORK/server.log" &
echo $! > "$WORK/server.pid"
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$SPORT/logic/getRank.php?type=3" > /dev/null && break; sleep 0.05; done

# The static reply: a login reply's bytes, served by nginx from a file.
curl -s "http://127.0.0.1:$SPORT/logic/login.php?channelId=bench&username=sizer" > "$WORK/reply.txt"
mkdir -p "$WORK/nginx/logs"
cat > "$WORK/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $WORK/nginx.pid;
error_log $WORK/nginx/logs/error.log;
events { worker_connections 256; }
http {
  access_log off;
  server {
    listen 127.0.0.1:$NPORT;
    root $WORK;
    location / { default_type text/plain; }
  }
}
CONF
nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf"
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
  line=$("$LOAD" "$mode" 127.0.0.1 "$SPORT" "$SECS" "$CONNS"); echo "$line"
  results+=("$line")
  line=$("$LOAD" static 127.0.0.1 "$NPORT" "$SECS" "$CONNS" /reply.txt); echo "$line"
  statics+=("$(rps "$line")")
done
# The same bytes from the server's HTTP layer with nothing behind it, beside the last static run.
fixed=$("$LOAD" static 127.0.0.1 "$FPORT" "$SECS" "$CONNS" /reply.txt); echo "${fixed/static    /http-only}"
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
nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -s stop || true
