#!/usr/bin/env bash
# The automatic player's cost: N rounds (default 50) headless in one process against the built-in
# server, on a fresh account. Prints the median processor time of the first ten rounds and the
# growth of the resident size from the end of the first round to the end of the last.
#   bench/game/bot_rounds.sh [BUILD_DIR] [ROUNDS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
ROUNDS=${2:-50}
SEED=${3:-7}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/platform/desktop/quillet" --bot --headless --rounds "$ROUNDS" --seed "$SEED" --user "bench-$SEED" \
  --assets "$BUILD/assets" --data "$WORK/data" --report "$WORK/report.jsonl"
lines=$(wc -l <"$WORK/report.jsonl")
echo "rounds played: $lines"
num() { sed -n "s/.*\"$1\":\([0-9.]*\).*/\1/p" "$WORK/report.jsonl"; }
echo "cpu_ms, median of rounds 1-10: $(num cpu_ms | head -10 | sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}')"
echo "cpu_ms, median of all rounds: $(num cpu_ms | sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}')"
first=$(num rss_kb | head -1)
last=$(num rss_kb | tail -1)
echo "rss_kb after round 1: $first, after round $lines: $last, growth: $((last - first)) KiB"
