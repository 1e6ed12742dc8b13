/*
 * Builds the inputs and harness for the call-detection tests. MakeUdpFrame and Ringing180 make
 * synthetic Ethernet/IPv4/UDP frames that carry a SIP 180 response; these go to the detector
 * directly or into a capture file through WritePcap. CCollectingSink receives notices and end
 * reports from a capture thread under a mutex and lets the test thread wait on them with a time
 * bound. CChild spawns a process with its stdout and stderr on pipes, and RunCli uses it to run
 * the CLI to its end.
 */
#pragma once
// Helpers for the call-detection tests: frames, capture files, a sink that
// collects, and running belvox-cli.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <pcap/pcap.h>

#include "detect/Capture.h"

// posix_spawnp is handed environ, so the child inherits this process's environment.
extern char** environ;

namespace detect_test {

using Ip = std::array<std::uint8_t, 4>;

// An Ethernet II / IPv4 / UDP frame carrying `payload`. `ihl` > 5 adds zeroed
// IPv4 options.
inline std::vector<std::uint8_t> MakeUdpFrame(std::string_view payload, Ip src = {10, 0, 0, 2},
                                              std::uint16_t sport = 5060, Ip dst = {10, 0, 0, 1},
                                              std::uint16_t dport = 5060, int ihl = 5,
                                              std::uint8_t protocol = 17) {
    // Sets fixed MAC addresses and ethertype 0x0800. The IPv4 total length is 4*ihl + 8 + payload;
    // for example, ihl 5 and a 100-byte payload give 128. The first IP byte is 0x40 | ihl, e.g.
    // 0x45. ihl must lie between 5 and 15: it has to fit the low nibble, and 4*(ihl-5) bytes of
    // options are added.
    std::vector<std::uint8_t> f = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55,  // destination MAC
                                   0x00, 0x66, 0x77, 0x88, 0x99, 0xaa,  // source MAC
                                   0x08, 0x00};                         // IPv4
    const std::size_t ipLength = 4 * ihl + 8 + payload.size();
    f.push_back(static_cast<std::uint8_t>(0x40 | ihl));
    f.push_back(0);
    f.push_back(static_cast<std::uint8_t>(ipLength >> 8));
    f.push_back(static_cast<std::uint8_t>(ipLength));
    for (std::uint8_t b : {0, 1, 0x40, 0, 64}) f.push_back(b);  // id, flags, ttl
    f.push_back(protocol);
    f.push_back(0);
    f.push_back(0);  // checksum: nothing here checks it
    f.insert(f.end(), src.begin(), src.end());
    f.insert(f.end(), dst.begin(), dst.end());
    // Zero-filled options shift the UDP header. ihl 8 adds 12 bytes and ihl 15 adds 40, putting
    // the ports at byte 74.
    f.resize(f.size() + 4 * (ihl - 5), 0);
    const std::size_t udpLength = 8 + payload.size();
    for (std::uint16_t v : {sport, dport, static_cast<std::uint16_t>(udpLength)}) {
        f.push_back(static_cast<std::uint8_t>(v >> 8));
        f.push_back(static_cast<std::uint8_t>(v));
    }
    // UDP checksum 0; the payload follows straight after.
    f.push_back(0);
    f.push_back(0);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

// A SIP 180 Ringing response whose From URI is "<sip:USER@host>".
inline std::string Ringing180(std::string_view user) {
    // Only the user part of the From URI varies. The 180 status line, the From header and
    // Content-Length are all present for the detector to find.
    return "SIP/2.0 180 Ringing\r\n"
           "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bK776asdhds\r\n"
           "From: \"Caller\" <sip:" +
           std::string(user) +
           "@10.0.0.1>;tag=1928301774\r\n"
           "To: <sip:desk@10.0.0.2>;tag=a6c85cf\r\n"
           "Call-ID: a84b4c76e66710@10.0.0.1\r\n"
           "CSeq: 314159 INVITE\r\n"
           "Contact: <sip:desk@10.0.0.2>\r\n"
           "Content-Length: 0\r\n\r\n";
}

// Writes Ethernet frames to a pcap file.
inline void WritePcap(const std::string& path, const std::vector<std::vector<std::uint8_t>>& frames,
                      int linkType = DLT_EN10MB) {
    // The dead handle supplies the link type and a snap length of 65536 to the dumper. Each frame
    // is written whole, with caplen equal to len and a zero timestamp. Throws when the file cannot
    // be opened.
    pcap_t* dead = pcap_open_dead(linkType, 65536);
    pcap_dumper_t* dumper = pcap_dump_open(dead, path.c_str());
    if (!dumper) throw std::runtime_error("cannot write " + path);
    for (const auto& frame : frames) {
        pcap_pkthdr header{};
        header.caplen = header.len = static_cast<bpf_u_int32>(frame.size());
        pcap_dump(reinterpret_cast<u_char*>(dumper), &header, frame.data());
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
}

// Collects what a capture thread hands over.
class CCollectingSink : public ICaptureSink {
public:
    // frame is the thread's frame number, or 0 when the notice came through OnNotice. notice is a
    // copy taken when it arrived.
    struct Item {
        std::uint64_t frame;
        CallNotice notice;
    };

    // Notices without a frame number are recorded as frame 0.
    void OnNotice(std::unique_ptr<CallNotice> notice) override {
        OnFrameNotice(0, std::move(notice));
    }
    // Copies the notice under the lock and wakes every waiter. notice must not be null.
    void OnFrameNotice(std::uint64_t frame, std::unique_ptr<CallNotice> notice) override {
        std::lock_guard lock(m_Mutex);
        m_Items.push_back({frame, *notice});
        m_Changed.notify_all();
    }
    // Counts end reports rather than setting a flag, so tests can require exactly one.
    void OnCaptureEnded() override {
        std::lock_guard lock(m_Mutex);
        ++m_nEnded;
        m_Changed.notify_all();
    }

    // Waits at most `bound` until `done` holds over the items.
    bool WaitFor(std::function<bool(const std::vector<Item>&)> done,
                 std::chrono::milliseconds bound) {
        // The predicate runs under the mutex at each wake-up and also before the first wait. It
        // returns true at once if it already holds, and returns whether it holds when the bound
        // runs out.
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, bound, [&] { return done(m_Items); });
    }
    // Waits at most `bound` for a notice with this caller text.
    bool WaitForCaller(const std::string& caller, std::chrono::milliseconds bound) {
        return WaitFor(
            [&](const std::vector<Item>& items) {
                for (const auto& item : items) {
                    // Exact, case-sensitive comparison with the notice's C string.
                    if (caller == item.notice.szCaller) return true;
                }
                return false;
            },
            bound);
    }
    bool WaitForEnd(std::chrono::milliseconds bound) {
        std::unique_lock lock(m_Mutex);
        // True as soon as at least one end report has arrived.
        return m_Changed.wait_for(lock, bound, [&] { return m_nEnded > 0; });
    }
    std::vector<Item> Items() const {
        std::lock_guard lock(m_Mutex);
        // Returns a copy, so callers can go through it without holding the lock.
        return m_Items;
    }
    std::vector<Item> ItemsWithCaller(const std::string& caller) const {
        std::vector<Item> out;
        for (const auto& item : Items()) {
            if (caller == item.notice.szCaller) out.push_back(item);
        }
        return out;
    }
    int Ended() const {
        std::lock_guard lock(m_Mutex);
        return m_nEnded;
    }

private:
    // mutable so that the const accessors can lock it.
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Item> m_Items;
    int m_nEnded = 0;
};

inline std::string CliPath() {
    // BELVOX_BINARY_DIR must be defined when this header is compiled.
    return std::string(BELVOX_BINARY_DIR) + "/bin/belvox-cli";
}

// A child process with its standard output and error read through pipes.
class CChild {
public:
    // Both pipes are close-on-exec. The dup2 copies onto 1 and 2 do not keep that flag, so the
    // child keeps only those, and stdin reads /dev/null. The parent closes the write ends, so a
    // read sees end of file once the child and anything it passed them to have exited. On a spawn
    // failure m_nPid is -1 and Started() is false.
    explicit CChild(std::vector<std::string> args) {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&m_nPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        m_nOut = out[0];
        m_nErr = err[0];
        if (rc != 0) m_nPid = -1;
    }
    ~CChild() {
        // m_nStatus stays below 0 until Wait has reaped the child. A child still unreaped is
        // killed and then reaped here.
        if (m_nPid > 0 && m_nStatus < 0) {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, nullptr, 0);
        }
        close(m_nOut);
        close(m_nErr);
    }
    bool Started() const { return m_nPid > 0; }
    // Call only after Started() returned true.
    void Signal(int sig) { kill(m_nPid, sig); }

    // Reads output until `done` holds over what standard output has so far,
    // both pipes are closed, or `bound` passes.
    bool ReadUntil(const std::function<bool(const std::string&)>& done,
                   std::chrono::milliseconds bound) {
        // Closed pipes are given to poll as fd -1, which poll ignores, and each ready pipe yields
        // one read per turn. Reading stderr as well keeps the child from blocking on a full stderr
        // pipe. A poll that times out or is interrupted loops back to the deadline check.
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!done(m_strOut)) {
            if (m_bOutEof && m_bErrEof) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fds[2] = {{m_bOutEof ? -1 : m_nOut, POLLIN, 0},
                             {m_bErrEof ? -1 : m_nErr, POLLIN, 0}};
            if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
            if (fds[0].revents) ReadSome(m_nOut, m_strOut, m_bOutEof);
            if (fds[1].revents) ReadSome(m_nErr, m_strErr, m_bErrEof);
        }
        return true;
    }
    // Waits at most `bound` for the child to end and collects the rest of
    // its output; the exit code, or -1 when it did not end (it is killed).
    int Wait(std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        // Drains both pipes first, until both close or the bound passes. Then waitpid is polled
        // every 5 ms against the same deadline.
        ReadUntil([](const std::string&) { return false; }, bound);
        while (true) {
            int status = 0;
            if (waitpid(m_nPid, &status, WNOHANG) == m_nPid) {
                // A child ended by a signal reports 128 plus its number; SIGTERM gives 143.
                m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return m_nStatus;
            }
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const std::string& Out() const { return m_strOut; }
    const std::string& Err() const { return m_strErr; }

private:
    static void ReadSome(int fd, std::string& into, bool& eof) {
        char buf[4096];
        // One read of up to 4096 bytes. A read of 0, or an error other than EINTR, marks the pipe
        // as finished so the loop cannot spin. EINTR leaves everything as it was, so the read is
        // tried again.
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            eof = true;
        }
    }
    bool m_bOutEof = false;
    bool m_bErrEof = false;
    pid_t m_nPid = -1;
    int m_nStatus = -1;
    int m_nOut = -1;
    int m_nErr = -1;
    std::string m_strOut;
    std::string m_strErr;
};

struct CliResult {
    // As Wait returns: -1 when the CLI did not end within the bound.
    int exitCode;
    std::string out;
    std::string err;
};

// Runs belvox-cli to its end (bounded).
inline CliResult RunCli(std::vector<std::string> args,
                        std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    // The CLI path becomes argv[0] ahead of the given arguments.
    args.insert(args.begin(), CliPath());
    CChild child(std::move(args));
    const int code = child.Wait(bound);
    return {code, child.Out(), child.Err()};
}

}  // namespace detect_test
