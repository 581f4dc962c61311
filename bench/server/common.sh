# What the server's bench scripts share, sourced by them: a work folder, free ports, the
# standalone server on a fresh database, and nginx serving a login reply's bytes.

# A work folder removed on exit, with every process whose pid file is in it stopped.
make_work() {
  WORK=$(mktemp -d)
  chmod 755 "$WORK"  # nginx workers run as another user
  trap 'kill $(cat "$WORK"/*.pid 2>/dev/null) 2>/dev/null || true; rm -rf "$WORK"' EXIT
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# start_server SERVER PORT [OPTIONS...]: a fresh database in $WORK, waited for until it answers.
start_server() {
  local server=$1 port=$2
  shift 2
  "$server" --port "$port" --db "$WORK/bench.db" "$@" 2> "$WORK/server.log" &
  echo $! > "$WORK/server.pid"
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/logic/getRank.php?type=3" > /dev/null && break; sleep 0.05; done
}

# Bench players start with hearts enough for every round of the run.
bench_economy() {
  echo '{"newPlayer": {"mint": 3000, "diamonds": 30, "hearts": 10000000, "props": {}}}' > "$WORK/economy.json"
}

# start_nginx SERVER_PORT NGINX_PORT: $WORK/reply.txt holds a login reply's bytes, and nginx
# serves it; stop_nginx ends it.
start_nginx() {
  curl -s "http://127.0.0.1:$1/logic/login.php?channelId=bench&username=sizer" > "$WORK/reply.txt"
  mkdir -p "$WORK/nginx/logs"
  cat > "$WORK/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $WORK/nginx.pid;
error_log $WORK/nginx/logs/error.log;
events { worker_connections 256; }
http {
  access_log off;
  server {
    listen 127.0.0.1:$2;
    root $WORK;
    location / { default_type text/plain; }
  }
}
CONF
  nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf"
}
stop_nginx() { nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -s stop || true; }
