#!/usr/bin/env bash
# Loopback flood at 50,000 frames/s (default 5 s): Belvox's capture thread
# against tcpdump -w /dev/null on the same load. Needs root or CAP_NET_RAW.
#   bench/detect_flood.sh [BUILD_DIR] [RATE] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rate=${2:-50000}
seconds=${3:-5}
flood=$build/bench/detect_flood
[ -x "$flood" ] || cmake --build "$build" --target detect_flood

echo "== Belvox capture thread (1 ms delivery blocks, 16 MiB buffer), $rate frames/s for $seconds s on lo"
"$flood" --rate "$rate" --seconds "$seconds"

echo
echo "== tcpdump -i lo -w /dev/null 'ip and udp' on the same load"
log=$(mktemp)
tcpdump -i lo -w /dev/null 'ip and udp' 2>"$log" &
dump=$!
sleep 1
"$flood" --send-only --rate "$rate" --seconds "$seconds"
sleep 0.5
t0=$(date +%s%N)
kill -INT "$dump"
wait "$dump" || true
echo "tcpdump stop    $(( ($(date +%s%N) - t0) / 1000000 )) ms (SIGINT to exit)"
grep -E "captured|received|dropped" "$log"
rm -f "$log"
