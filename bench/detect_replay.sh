#!/usr/bin/env bash
# Replay of a large capture file: a million frames, mostly RTP-sized UDP with
# some non-UDP frames and a few 180 Ringing responses, read by
# belvox-cli watch -r against tcpdump -r FILE -w /dev/null 'ip and udp'.
# The file is generated under /tmp and removed afterwards.
#   bench/detect_replay.sh [BUILD_DIR] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${2:-1000000}
cli=$build/bin/belvox-cli
[ -x "$cli" ] || cmake --build "$build" --target belvox-cli
file=$(mktemp /tmp/belvox-replay-XXXXXX.pcap)
trap 'rm -f "$file"' EXIT

python3 - "$file" "$frames" <<'PY'
import struct, sys
path, count = sys.argv[1], int(sys.argv[2])
def frame(payload, proto=17, sport=16384, dport=16386):
    eth = b'\x00\x11\x22\x33\x44\x55\x00\x66\x77\x88\x99\xaa\x08\x00'
    ip = struct.pack('>BBHHHBBH4s4s', 0x45, 0, 28 + len(payload), 1, 0x4000, 64, proto, 0,
                     bytes([10, 0, 0, 2]), bytes([10, 0, 0, 1]))
    udp = struct.pack('>HHHH', sport, dport, 8 + len(payload), 0)
    return eth + ip + udp + payload
rtp = frame(b'\x80\x00' + bytes((i * 131 + 7) & 0xFF for i in range(170)))   # 214 bytes
tcp = frame(bytes(60), proto=6)                                                # dropped by the filter
def ringing(n):
    return frame(('SIP/2.0 180 Ringing\r\nVia: SIP/2.0/UDP 10.0.0.1:5060\r\n'
                  'From: <sip:replay%d@10.0.0.1>;tag=1\r\nTo: <sip:desk@10.0.0.2>;tag=2\r\n'
                  'Call-ID: r%d@10.0.0.1\r\nCSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n' % (n, n)).encode(),
                 sport=5060, dport=5060)
def record(data, i):
    return struct.pack('<IIII', 1700000000 + i // 50000, (i % 50000) * 20, len(data), len(data)) + data
calls = 0
with open(path, 'wb') as f:
    f.write(struct.pack('<IHHiIII', 0xa1b2c3d4, 2, 4, 0, 0, 65535, 1))
    chunk = []
    for i in range(count):
        if i % 100000 == 50000:
            chunk.append(record(ringing(calls), i)); calls += 1
        elif i % 50 == 7:
            chunk.append(record(tcp, i))
        else:
            chunk.append(record(rtp, i))
        if len(chunk) == 10000:
            f.write(b''.join(chunk)); chunk = []
    f.write(b''.join(chunk))
print('generated %d frames, %d of them 180 Ringing' % (count, calls), file=sys.stderr)
PY
ls -l "$file" | awk '{print "file size " $5 " bytes"}'
cat "$file" >/dev/null  # both readers start from the page cache

run() {  # run OUTFILE COMMAND...: times the command, its standard output to OUTFILE
  local out=$1 t0 t1
  shift
  t0=$(date +%s%N)
  /usr/bin/time -o /tmp/belvox-replay.time -f "user %U s, sys %S s, max RSS %M KB" "$@" >"$out" 2>/dev/null
  t1=$(date +%s%N)
  echo "  wall $(( (t1 - t0) / 1000000 )) ms, $(cat /tmp/belvox-replay.time)"
}
for round in 1 2; do
  echo "== round $round: belvox-cli watch -r FILE"
  run /tmp/belvox-replay.out "$cli" watch -r "$file" --data /nonexistent/belvox
  echo "  notices: $(wc -l </tmp/belvox-replay.out), first: $(head -1 /tmp/belvox-replay.out | cut -f1-4 | tr '\t' ' ')"
  echo "== round $round: tcpdump -r FILE -w /dev/null 'ip and udp'"
  run /dev/null tcpdump -r "$file" -w /dev/null 'ip and udp'
done
rm -f /tmp/belvox-replay.out /tmp/belvox-replay.time
