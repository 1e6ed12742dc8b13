#!/usr/bin/env bash
# Installs what is missing, builds Belvox, lets it capture, and starts it.
# For now this is the command-line watcher on one interface:
#   ./scripts/run.sh [INTERFACE]     (default: the first Ethernet interface)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target belvox-cli
cli=build/cli/belvox-cli

# Capturing needs CAP_NET_RAW; give it to the binary rather than running as root.
if [ "$(id -u)" -eq 0 ]; then
  setcap cap_net_raw,cap_net_admin=eip "$cli" || true
elif command -v sudo >/dev/null; then
  sudo setcap cap_net_raw,cap_net_admin=eip "$cli" || true
fi

iface="${1:-}"
if [ -z "$iface" ]; then
  iface=$(ip -o link show | awk -F': ' '$3 ~ /link\/ether/ {print $2; exit}' | cut -d@ -f1)
  iface="${iface:-lo}"
fi
echo "Watching $iface for incoming calls (Ctrl+C to stop)..." >&2
exec "$cli" watch -i "$iface"
