// The ringing detector's cost per frame, beside two references over the same
// bytes: a straightforward byte-by-byte case-folding search for the marker,
// and memchr for a byte the frame does not hold (one full scan at libc speed).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "detect/RingingDetector.h"

namespace {

// Builds a whole frame around the payload: 14 bytes of link header, all zero but byte 12, then a
// 20-byte IP header and an 8-byte UDP header, each carrying its length high byte first.
std::vector<std::uint8_t> Frame(const std::string& payload) {
    std::vector<std::uint8_t> f(14, 0);
    f[12] = 0x08;
    // Counts the 20 IP and 8 UDP header bytes plus the payload: a 172-byte payload gives 200.
    const std::size_t ipLength = 28 + payload.size();
    const std::uint8_t ip[20] = {0x45,
                                 0,
                                 static_cast<std::uint8_t>(ipLength >> 8),
                                 static_cast<std::uint8_t>(ipLength),
                                 0,
                                 1,
                                 0x40,
                                 0,
                                 64,
                                 17,
                                 0,
                                 0,
                                 10,
                                 0,
                                 0,
                                 2,
                                 10,
                                 0,
                                 0,
                                 1};
    f.insert(f.end(), ip, ip + 20);
    const std::uint8_t udp[8] = {0x13,
                                 0xc4,
                                 0x13,
                                 0xc4,
                                 static_cast<std::uint8_t>((8 + payload.size()) >> 8),
                                 static_cast<std::uint8_t>(8 + payload.size()),
                                 0,
                                 0};
    f.insert(f.end(), udp, udp + 8);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

constexpr std::uint8_t kAbsent = 0xFE;  // never in the frames below

// Media-like payload: random bytes (coded audio), minus the byte memchr looks for.
std::vector<std::uint8_t> RandomFrame(std::size_t total) {
    // A fixed seed, so every run times the same bytes.
    std::mt19937 rng(7);
    // 42 is the 14 + 20 + 8 header bytes that Frame adds, so the frame is exactly `total` bytes
    // long; `total` must be at least 42.
    std::string payload(total - 42, '\0');
    for (char& c : payload) {
        std::uint8_t b;
        // Draws again whenever kAbsent comes up, so memchr always scans to the end.
        do b = static_cast<std::uint8_t>(rng());
        while (b == kAbsent);
        c = static_cast<char>(b);
    }
    return Frame(payload);
}

// A request with no "180 ringing" anywhere, so the searches run to the end of a text-heavy frame.
std::vector<std::uint8_t> Invite() {
    return Frame(
        "INVITE sip:desk@10.0.0.2 SIP/2.0\r\n"
        "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bK776asdhds;rport\r\n"
        "Max-Forwards: 70\r\n"
        "From: \"Caller\" <sip:5557771212@10.0.0.1>;tag=1928301774\r\n"
        "To: <sip:desk@10.0.0.2>\r\n"
        "Call-ID: a84b4c76e66710@10.0.0.1\r\n"
        "CSeq: 314159 INVITE\r\n"
        "Contact: <sip:5557771212@10.0.0.1:5060>\r\n"
        "Allow: INVITE, ACK, CANCEL, OPTIONS, BYE, REFER, NOTIFY, MESSAGE, SUBSCRIBE, INFO\r\n"
        "User-Agent: Example Phone 1.0\r\n"
        "Content-Type: application/sdp\r\n"
        "Content-Length: 229\r\n\r\n"
        "v=0\r\no=- 3710 3710 IN IP4 10.0.0.1\r\ns=-\r\nc=IN IP4 10.0.0.1\r\nt=0 0\r\n"
        "m=audio 16384 RTP/AVP 0 8 101\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\n"
        "a=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\na=ptime:20\r\na=sendrecv\r\n");
}

// The marker sits in the first line, so a search can stop early.
std::vector<std::uint8_t> Ringing() {
    return Frame(
        "SIP/2.0 180 Ringing\r\n"
        "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bK776asdhds;rport=5060\r\n"
        "From: \"Caller\" <sip:5557771212@10.0.0.1>;tag=1928301774\r\n"
        "To: <sip:desk@10.0.0.2>;tag=a6c85cf\r\n"
        "Call-ID: a84b4c76e66710@10.0.0.1\r\n"
        "CSeq: 314159 INVITE\r\n"
        "Contact: <sip:desk@10.0.0.2:5060>\r\n"
        "User-Agent: Example Phone 1.0\r\n"
        "Content-Length: 0\r\n\r\n");
}

const std::vector<std::uint8_t>& FrameFor(int kind) {
    // Built once, on first use, so frame construction stays outside the timed loops; `kind` must
    // be 0 to 3, in the order of kNames.
    static const std::vector<std::uint8_t> frames[] = {RandomFrame(200), RandomFrame(1400),
                                                       Invite(), Ringing()};
    return frames[kind];
}

const char* const kNames[] = {"rtp200", "rtp1400", "invite", "ringing180"};

// The straightforward search: every position, every byte, folding as it goes.
std::ptrdiff_t NaiveFindNoCase(const char* pattern, std::size_t n, const std::uint8_t* frame,
                               std::size_t length) {
    // The bound i + n <= length keeps the unsigned arithmetic from wrapping when the frame is
    // shorter than the pattern; a zero-length pattern matches at 0.
    for (std::size_t i = 0; i + n <= length; ++i) {
        std::size_t k = 0;
        for (; k < n; ++k) {
            std::uint8_t b = frame[i + k];
            // Only the frame's ASCII capitals are folded, so `pattern` must already be lower case.
            if (b >= 'A' && b <= 'Z') b = static_cast<std::uint8_t>(b + 0x20);
            if (b != static_cast<std::uint8_t>(pattern[k])) break;
        }
        if (k == n) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

void BM_Detector(benchmark::State& state) {
    const auto& frame = FrameFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto notice = DetectRinging(frame.data(), frame.size());
        // Keeps the result alive so the detector call is not optimised away.
        benchmark::DoNotOptimize(notice);
    }
    // Reports throughput as frame bytes per second, comparable across the three benchmarks.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_NaiveMarkerSearch(benchmark::State& state) {
    const auto& frame = FrameFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // 11 is the length of "180 ringing".
        benchmark::DoNotOptimize(NaiveFindNoCase("180 ringing", 11, frame.data(), frame.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_Memchr(benchmark::State& state) {
    const auto& frame = FrameFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::uint8_t* data = frame.data();
        // Hides the pointer from the optimiser, so memchr cannot be treated as loop-invariant and
        // hoisted out of the loop.
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(std::memchr(data, kAbsent, frame.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
    state.SetLabel(kNames[state.range(0)]);
}

// Each benchmark runs once per frame kind, 0 to 3.
BENCHMARK(BM_Detector)->DenseRange(0, 3);
BENCHMARK(BM_NaiveMarkerSearch)->DenseRange(0, 3);
BENCHMARK(BM_Memchr)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
