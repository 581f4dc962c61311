#!/usr/bin/env bash
# Two builds of the server in turns, so that the machine's drift falls on both alike: run-load.sh
# for the first build, then for the second, PAIRS times, printing each run's shares of nginx.
#   bench/server/run-pairs.sh BUILD_A BUILD_B [SECONDS] [CONNECTIONS] [PAIRS] [PARTS]
# Each build directory needs quillet-server, server_load and fixed_reply built.
set -euo pipefail
A=${1:?first build directory}
B=${2:?second build directory}
SECS=${3:-5}
CONNS=${4:-8}
PAIRS=${5:-2}
PARTS=${6:-4}
HERE=$(cd "$(dirname "$0")" && pwd)
for i in $(seq "$PAIRS"); do
  for build in "$A" "$B"; do
    echo "== pair $i of $PAIRS: $build, load $(cut -d' ' -f1-3 /proc/loadavg)"
    bash "$HERE/run-load.sh" "$build" "$SECS" "$CONNS" "$PARTS" 2>/dev/null |
      grep -E '^(login|startGame|endGame|rounds): |^static mean'
  done
done
