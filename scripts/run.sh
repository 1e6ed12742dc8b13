#!/usr/bin/env bash
# Installs what is missing, builds Belvox, lets it capture, and starts the
# desktop program:
#   ./scripts/run.sh [-m]        (-m: start hidden in the tray, as at log-on)
# The command-line watcher stays available as build/bin/belvox-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target belvox belvox-cli
app=build/bin/belvox

# Capturing needs CAP_NET_RAW; give it to the binaries rather than running as root.
for bin in "$app" build/bin/belvox-cli; do
  if [ "$(id -u)" -eq 0 ]; then
    setcap cap_net_raw,cap_net_admin=eip "$bin" 2>/dev/null || true
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo setcap cap_net_raw,cap_net_admin=eip "$bin" || true
  fi
done
if ! getcap "$app" 2>/dev/null | grep -q cap_net_raw && [ "$(id -u)" -ne 0 ]; then
  echo "Note: $app has no capture capability; the interface list may be empty and Start" >&2
  echo "      may fail. Grant it with: sudo setcap cap_net_raw,cap_net_admin=eip $app" >&2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Belvox is built ($app), but there is no display to show it on:" >&2
  echo "neither DISPLAY nor WAYLAND_DISPLAY is set. Run this from a desktop session," >&2
  echo "or use the command-line watcher: build/bin/belvox-cli watch -i INTERFACE" >&2
  exit 1
fi
echo "Starting Belvox (it lives in the notification area; the tray menu's Exit ends it)..." >&2
exec "$app" "$@"
