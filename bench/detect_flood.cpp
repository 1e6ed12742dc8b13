// Loopback flood: sends UDP frames at a fixed rate (mostly media-sized, every
// Kth a SIP 180 Ringing with a numbered caller) while CSniffThread captures
// on the same interface, then reports frames delivered and dropped, the
// send-to-notice latency of the numbered calls and how long a stop takes.
// With --send-only it only sends, for running another capture beside it.

#include <arpa/inet.h>
#include <getopt.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "detect/SniffThread.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// With the defaults, 50000 frames a second for 5 seconds is 250000 frames, every 500th a 180
// Ringing, so 500 numbered calls.
struct Options {
    std::string device = "lo";
    long rate = 50000;
    double seconds = 5;
    long ringingEvery = 500;
    std::size_t payload = 172;  // an RTP packet of 20 ms G.711 audio
    bool sendOnly = false;
};

class CFloodSink final : public ICaptureSink {
public:
    CFloodSink(std::string prefix, std::size_t calls)
        : m_strPrefix(std::move(prefix)), m_Arrival(calls, -1) {}
    void OnNotice(std::unique_ptr<CallNotice> notice) override {
        const std::int64_t now = NowNs();
        // Notices whose caller lacks this run's prefix are ignored.
        if (std::strncmp(notice->szCaller, m_strPrefix.c_str(), m_strPrefix.size()) != 0) return;
        // strtoul stops at the first non-digit, so text after the number is ignored; a number
        // outside the table is dropped.
        const std::size_t seq = std::strtoul(notice->szCaller + m_strPrefix.size(), nullptr, 10);
        // Only the first arrival counts; a repeated notice for the same call keeps the earlier
        // time.
        if (seq < m_Arrival.size() && m_Arrival[seq] < 0) m_Arrival[seq] = now;
    }
    void OnCaptureEnded() override {}
    // Read only after the thread has ended.
    const std::vector<std::int64_t>& Arrival() const { return m_Arrival; }

private:
    std::string m_strPrefix;
    std::vector<std::int64_t> m_Arrival;
};

std::string RingingPayload(const std::string& caller) {
    return "SIP/2.0 180 Ringing\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bKflood\r\n"
           "From: \"Flood\" <sip:" +
           caller +
           "@127.0.0.1>;tag=1\r\n"
           "To: <sip:desk@127.0.0.1>;tag=2\r\n"
           "Call-ID: flood@127.0.0.1\r\nCSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n";
}

// Sends for the given time at the given rate; records the send time of each
// numbered call. Returns the number of frames sent.
long Send(const Options& o, const std::string& prefix, std::vector<std::int64_t>& sent) {
    const int rx = socket(AF_INET, SOCK_DGRAM, 0);
    const int tx = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(rx, reinterpret_cast<sockaddr*>(&a), sizeof a);  // a sink port that never reads
    socklen_t len = sizeof a;
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back into `a`
    // for the sends.
    getsockname(rx, reinterpret_cast<sockaddr*>(&a), &len);

    std::vector<char> media(o.payload);
    for (std::size_t i = 0; i < media.size(); ++i)
        media[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    media[0] = static_cast<char>(0x80);  // RTP version 2

    const long total = static_cast<long>(o.rate * o.seconds);
    // A rate of 50000 frames a second gives 50 frames per 1 ms tick.
    const long perTick = std::max(1L, o.rate / 1000);  // batches of one millisecond
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    long n = 0;
    while (n < total) {
        for (long k = 0; k < perTick && n < total; ++k, ++n) {
            // Frame n is a call when n is a multiple of ringingEvery, and its number is n /
            // ringingEvery; with 500, frame 1000 is call 2.
            if (o.ringingEvery > 0 && n % o.ringingEvery == 0) {
                const std::size_t seq = static_cast<std::size_t>(n / o.ringingEvery);
                const std::string msg = RingingPayload(prefix + std::to_string(seq));
                // The send time is taken just before sendto, so the latency includes the send
                // itself.
                if (seq < sent.size()) sent[seq] = NowNs();
                sendto(tx, msg.data(), msg.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
            } else {
                sendto(tx, media.data(), media.size(), 0, reinterpret_cast<sockaddr*>(&a),
                       sizeof a);
            }
        }
        // The deadline moves exactly 1 ms from the last deadline, not from now, and the sleep is
        // absolute. Lateness therefore does not pile up: a late batch finds its deadline already
        // passed, and the next batch starts at once.
        next.tv_nsec += 1000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    close(tx);
    close(rx);
    return n;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank with rounding: for 500 values at p = 0.99 the index is 494.01 + 0.5, truncated
    // to 494. p = 1 gives the maximum, and an empty list gives 0.
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    static const option kOptions[] = {{"device", required_argument, nullptr, 'i'},
                                      {"rate", required_argument, nullptr, 'r'},
                                      {"seconds", required_argument, nullptr, 's'},
                                      {"ringing-every", required_argument, nullptr, 'k'},
                                      {"payload", required_argument, nullptr, 'p'},
                                      {"send-only", no_argument, nullptr, 'S'},
                                      {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "i:r:s:k:p:S", kOptions, nullptr)) != -1;) {
        switch (c) {
            case 'i':
                o.device = optarg;
                break;
            case 'r':
                o.rate = std::atol(optarg);
                break;
            case 's':
                o.seconds = std::atof(optarg);
                break;
            case 'k':
                o.ringingEvery = std::atol(optarg);
                break;
            case 'p':
                o.payload = std::strtoul(optarg, nullptr, 10);
                break;
            case 'S':
                o.sendOnly = true;
                break;
            default:
                std::fprintf(stderr,
                             "usage: detect_flood [--device lo] [--rate N] [--seconds S] "
                             "[--ringing-every K] [--payload BYTES] [--send-only]\n");
                return 2;
        }
    }
    // The process id in the prefix keeps this run's calls apart from those of another flood run on
    // the same interface.
    const std::string prefix = "flood" + std::to_string(getpid()) + "-";
    const std::size_t calls =
        o.ringingEvery > 0 ? static_cast<std::size_t>(o.rate * o.seconds / o.ringingEvery) + 1 : 0;
    std::vector<std::int64_t> sent(calls, -1);

    // Send-only mode opens no capture; `sent` is filled but never read.
    if (o.sendOnly) {
        const auto t0 = Clock::now();
        const long n = Send(o, prefix, sent);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf("sent %ld frames in %.2f s (%.0f frames/s)\n", n, s, n / s);
        return 0;
    }

    // On failure, the error's text and detail are printed and the run ends with status 1.
    OpenResult opened = OpenLiveCapture(o.device, DefaultNetmask());
    if (opened.error) {
        std::fprintf(stderr, "%s: %s\n", opened.error->text.c_str(), opened.error->detail.c_str());
        return 1;
    }
    auto sink = std::make_shared<CFloodSink>(prefix, calls);
    auto thread = CSniffThread::Start(std::move(opened.source), sink);
    // A thread that could not start gives status 1 with nothing printed.
    if (!thread) return 1;

    const auto t0 = Clock::now();
    const long n = Send(o, prefix, sent);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the capture drain

    // The stop time runs from the request to the thread's end, with a wait of at most 5 seconds; a
    // thread still running is reported as NOT ENDED.
    const std::int64_t asked = NowNs();
    thread->RequestStop();
    const bool ended = thread->WaitForEnd(std::chrono::seconds(5));
    const double stopMs = (NowNs() - asked) / 1e6;
    const SniffCounts counts = thread->Counts();

    std::vector<double> latencyMs;
    std::size_t missing = 0;
    for (std::size_t i = 0; i < calls; ++i) {
        // Slots never sent, the spare one included, count neither as seen nor as missing.
        if (sent[i] < 0) continue;
        if (sink->Arrival()[i] < 0) {
            ++missing;
        } else {
            // Nanoseconds on the steady clock, turned into milliseconds.
            latencyMs.push_back((sink->Arrival()[i] - sent[i]) / 1e6);
        }
    }
    // The number of calls comes from the slots, seen plus missing, not from n.
    std::printf("sent            %ld frames in %.2f s (%.0f frames/s), %zu of them 180 Ringing\n",
                n, s, n / s, latencyMs.size() + missing);
    std::printf("delivered       %llu frames (all ip/udp frames on %s, also other programs')\n",
                static_cast<unsigned long long>(counts.frames), o.device.c_str());
    std::printf("libpcap stats   received %u, dropped %u, dropped by interface %u\n",
                counts.received, counts.dropped, counts.ifDropped);
    std::printf("notices         %zu of %zu numbered calls seen, %zu missing\n", latencyMs.size(),
                latencyMs.size() + missing, missing);
    std::printf("latency         median %.3f ms, p99 %.3f ms, max %.3f ms (send to notice)\n",
                Percentile(latencyMs, 0.5), Percentile(latencyMs, 0.99),
                Percentile(latencyMs, 1.0));
    std::printf("stop            %.3f ms (request to end%s)\n", stopMs, ended ? "" : ", NOT ENDED");
    return 0;
}
