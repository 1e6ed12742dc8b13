#!/usr/bin/env bash
# Start-up time of the desktop program to its window being shown, and its
# resident memory afterwards, with a full call log (1000 calls) and a
# 1000-contact phone book beside it. Runs the real program under Xvfb.
#   bench/shell_startup.sh [RUNS]        (default 7; needs build/bin/belvox)
# Prints each run and the median, then the same for an empty Qt dialog
# (build/bench/shell_bare_window) as the reference: the difference is what
# Belvox itself adds. Not a test: figures depend on the machine and its load.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-7}"
app=build/bin/belvox
[ -x "$app" ] || { echo "build $app first (cmake --build build --target belvox)" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null ||
  { echo "needs Xvfb and xwininfo (xvfb, x11-utils)" >&2; exit 1; }

work=$(mktemp -d /tmp/belvox-bench-XXXXXX)
chmod 700 "$work"
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$app" "$work/belvox"

# The data files: tag 1000, count, then 645-byte records
# (name 260, spoken text 260, number 25, call time 100).
python3 - "$work/belvox" <<'PY'
import struct, sys
prefix = sys.argv[1]
def rec(name, speak, number, time):
    f = lambda s, n: s.encode()[: n - 1].ljust(n, b"\0")
    return f(name, 260) + f(speak, 260) + f(number, 25) + f(time, 100)
book = [rec(f"Contact {i:04d}", f"Contact number {i} is calling", f"55501{i:05d}",
            "Wed Dec 16 2026 (08:15:00 PM)") for i in range(1000)]
log = [rec(f"Contact {i:04d}" if i % 3 else "(none)", "", f"55501{i:05d}",
           f"Tue Dec 15 2026 ({(i % 12) + 1:02d}:{i % 60:02d}:00 PM)") for i in range(1000)]
for suffix, table in ((".PhoneBook", book), (".CallLog", log)):
    with open(prefix + suffix, "wb") as out:
        out.write(struct.pack("<ii", 1000, len(table)) + b"".join(table))
PY

# Xvfb picks a free display itself, so no other X server is ever measured.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
display=":$(head -n1 "$work/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start" >&2; exit 1; }

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# measure LABEL PROGRAM: starts PROGRAM (named belvox, so its window class
# matches) RUNS times and reports the time to its mapped window and its RSS.
measure() {
  local label=$1 prog=$2 times=() rss=() run start pid shown id kb ms
  for run in $(seq "$runs"); do
    start=$(now_ms)
    DISPLAY="$display" XDG_RUNTIME_DIR="$work" HOME="$work" XDG_CONFIG_HOME="$work/config" \
      "$prog" >/dev/null 2>&1 &
    pid=$!
    shown=""
    for _ in $(seq 2000); do
      id=$(xwininfo -display "$display" -root -tree 2>/dev/null |
           awk '/"Belvox": \("belvox" "[Bb]elvox"\)/ {print $1; exit}')
      if [ -n "$id" ] && xwininfo -display "$display" -id "$id" 2>/dev/null |
           grep -q 'Map State: IsViewable'; then
        shown=$(now_ms)
        break
      fi
      sleep 0.002
    done
    [ -n "$shown" ] || { echo "$label run $run: the window never appeared" >&2; kill "$pid"; exit 1; }
    sleep 1
    kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    kill -TERM "$pid"
    wait "$pid" || true
    ms=$((shown - start))
    times+=("$ms")
    rss+=("$kb")
    printf '%s run %d: window shown after %d ms, resident %.1f MB\n' "$label" "$run" "$ms" \
      "$(echo "$kb/1024" | bc -l)"
  done
  printf '%s median: %d ms to the window, %.1f MB resident (%d runs)\n' "$label" \
    "$(median "${times[@]}")" "$(echo "$(median "${rss[@]}")/1024" | bc -l)" "$runs"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
measure belvox "$work/belvox"
echo "targets for belvox: < 300 ms to the window, < 60 MB resident"
if [ -x build/bench/shell_bare_window ]; then
  mkdir -p "$work/bare"
  cp build/bench/shell_bare_window "$work/bare/belvox"
  measure "empty Qt dialog" "$work/bare/belvox"
fi
