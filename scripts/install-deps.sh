#!/usr/bin/env bash
# Installs the Debian 12 packages Belvox needs to build, test and run.
# Idempotent: packages already present are not touched. Runs as root, or
# through sudo for a normal user.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # libraries
  libpcap-dev libespeak-ng-dev espeak-ng-data libpcaudio-dev qt6-base-dev qt6-base-dev-tools
  libgl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  sip-tester tcpdump iproute2 libcap2-bin procps
  # screenshots and a display-less desktop session for checks
  xvfb x11-utils xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}" >&2
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
