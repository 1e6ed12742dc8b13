// Live capture on the loopback interface and on veth pairs made here. Needs
// root or CAP_NET_RAW (veth pairs also CAP_NET_ADMIN); skips otherwise.
// Other programs may use loopback at the same time: each test looks only for
// its own notices (its own caller text and ports).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "DetectTestSupport.h"
#include "detect/SniffThread.h"

using namespace detect_test;
using namespace std::chrono_literals;

namespace {

std::optional<std::string> CaptureBlocked() {
    OpenResult r = OpenLiveCapture("lo", DefaultNetmask());
    if (r.error) return r.error->text + ": " + r.error->detail;
    return std::nullopt;
}

#define SKIP_UNLESS_LIVE_CAPTURE()   \
    if (auto why = CaptureBlocked()) \
    GTEST_SKIP() << "live capture not permitted here (needs root or CAP_NET_RAW): " << *why

// Builds prefix + process id + "x" + a per-process counter. For example, "desk" in process 4321
// gives "desk4321x0" and then "desk4321x1". The process id keeps test processes that run in
// parallel apart. The atomic counter keeps calls inside one process apart, even when they come
// from several threads.
std::string UniqueName(const char* prefix) {
    static std::atomic<int> counter{0};
    return prefix + std::to_string(getpid()) + "x" + std::to_string(counter++);
}

// Returns the position of the first entry with this name, or entries.size() when there is none.
// Callers compare the result against the size to detect "not listed".
std::size_t IndexOf(const std::vector<InterfaceEntry>& entries, const std::string& name) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name) return i;
    }
    return entries.size();
}

// A UDP socket bound to 127.0.0.1 on a free port.
class CUdpSocket {
public:
    CUdpSocket() {
        m_nFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_nFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_nFd, reinterpret_cast<sockaddr*>(&a), &len);
        m_nPort = ntohs(a.sin_port);
    }
    ~CUdpSocket() { close(m_nFd); }
    std::uint16_t Port() const { return m_nPort; }
    void SendTo(std::uint16_t port, const std::string& payload) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        sendto(m_nFd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

private:
    int m_nFd;
    std::uint16_t m_nPort;
};

// A veth pair, up, removed again at the end.
class CVethPair {
public:
    // The name is cut to 13 characters, and the "a" or "b" suffix brings it to at most 14. That
    // stays within Linux's 15-character limit for interface names.
    CVethPair() : m_strName(UniqueName("bvx").substr(0, 13)) {
        m_bMade = Ip("link add " + m_strName + "a type veth peer name " + m_strName + "b");
        // A pair that was made but cannot come up is removed again at once.
        if (m_bMade &&
            !(Ip("link set " + m_strName + "a up") && Ip("link set " + m_strName + "b up")))
            Delete();
    }
    // Safe to run after an explicit Delete(), because Delete() then returns at once without
    // calling ip.
    ~CVethPair() { Delete(); }
    bool Made() const { return m_bMade; }
    // The "a" end is the one the tests capture on.
    std::string Name() const { return m_strName + "a"; }
    // m_bMade is cleared before ip runs, so a second call returns false and does nothing. Deleting
    // one end of a veth pair removes both ends. The result is whether ip exited with 0.
    bool Delete() {
        if (!m_bMade) return false;
        m_bMade = false;
        return Ip("link del " + m_strName + "a");
    }

private:
    // Runs "ip <args>" through the shell with all output discarded. It returns true only on exit
    // status 0, so a missing ip tool also reads as failure.
    static bool Ip(const std::string& args) {
        return std::system(("ip " + args + " >/dev/null 2>&1").c_str()) == 0;
    }
    std::string m_strName;
    bool m_bMade = false;
};

// Declares the pair in the test's own scope, so its destructor removes it when the test ends. The
// test is skipped when the pair could not be made.
#define MAKE_VETH(pair) \
    CVethPair pair;     \
    if (!pair.Made()) GTEST_SKIP() << "cannot create a veth pair here (needs CAP_NET_ADMIN)"

// Pairs a pcap back-end with a collecting sink. Start must run before Stop, and Stop expects
// exactly one end report in the sink.
struct LiveCapture {
    std::unique_ptr<ICaptureBackend> backend = MakePcapCaptureBackend();
    std::shared_ptr<CCollectingSink> sink = std::make_shared<CCollectingSink>();

    // Opens `device` through the back-end's list and starts the thread.
    void Start(const std::string& device) {
        // Open takes an index into the back-end's own interface list, so the device is looked up
        // by name in that list first. The ASSERTs return only from Start, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        const InterfaceListResult list = backend->ListInterfaces();
        ASSERT_FALSE(list.error);
        const std::size_t index = IndexOf(list.entries, device);
        ASSERT_LT(index, list.entries.size()) << device << " not listed";
        const auto error = backend->Open(index);
        ASSERT_FALSE(error) << error->text << ": " << error->detail;
        ASSERT_TRUE(backend->StartThread(sink));
    }
    // Asks the thread to stop and allows it two seconds. Exactly one end report must then be in
    // the sink.
    void Stop() {
        backend->RequestStop();
        EXPECT_TRUE(backend->WaitForEnd(2s));
        EXPECT_EQ(sink->Ended(), 1);
    }
};

TEST(LiveCapture, DatagramFromASocketGivesOneNoticeWithExactFields) {
    SKIP_UNLESS_LIVE_CAPTURE();
    LiveCapture live;
    ASSERT_NO_FATAL_FAILURE(live.Start("lo"));
    CUdpSocket phone, pbx;
    const std::string caller = UniqueName("desk");
    phone.SendTo(pbx.Port(), Ringing180("Belvox." + caller));
    // The detector lower-cases the user part, so "Belvox.desk…" is expected as "belvox.desk…". The
    // unique suffix keeps other loopback traffic from matching.
    const std::string expected = "belvox." + caller;
    EXPECT_TRUE(live.sink->WaitForCaller(expected, 5s));
    std::this_thread::sleep_for(200ms);  // a second copy would have arrived by now
    live.Stop();
    const auto mine = live.sink->ItemsWithCaller(expected);
    ASSERT_EQ(mine.size(), 1u);
    // The live thread numbers frames from 1, unlike the 0 that OnNotice records.
    EXPECT_GE(mine[0].frame, 1u);
    EXPECT_STREQ(mine[0].notice.szFromIP, "127.0.0.1");
    // The notice reverses the datagram's direction. The 180 went from phone to pbx, so the from
    // side is the receiver (pbx) and the to side is the sender (phone).
    EXPECT_EQ(mine[0].notice.nFromPort, pbx.Port());
    EXPECT_STREQ(mine[0].notice.szToIP, "127.0.0.1");
    EXPECT_EQ(mine[0].notice.nToPort, phone.Port());
}

TEST(LiveCapture, SippCallGivesTheChosenCaller) {
    SKIP_UNLESS_LIVE_CAPTURE();
    if (std::system("command -v sipp >/dev/null 2>&1") != 0) GTEST_SKIP() << "sipp not installed";
    LiveCapture live;
    ASSERT_NO_FATAL_FAILURE(live.Start("lo"));
    // Picks a pair of ports from the process id. For example, pid 12345 gives 12345 % 4000 = 345,
    // so base is 42690 for the UAS and 42691 for the UAC. The range is 42000 to 49999.
    const int base = 42000 + static_cast<int>(getpid() % 4000) * 2;
    const std::string uas = std::to_string(base), uac = std::to_string(base + 1);
    const std::string caller = UniqueName("Sipp.Caller");
    CChild server({"sipp", "-sn", "uas", "-i", "127.0.0.1", "-p", uas, "-m", "1", "-nostdin",
                   "-timeout", "15s"});
    ASSERT_TRUE(server.Started());
    // Gives the server time to bind its port before the client sends its INVITE.
    std::this_thread::sleep_for(300ms);
    CChild client({"sipp", "127.0.0.1:" + uas, "-sf",
                   std::string(BELVOX_TEST_DATA) + "/sipp/uac_caller.xml", "-key", "caller", caller,
                   "-i", "127.0.0.1", "-p", uac, "-m", "1", "-nostdin", "-timeout", "15s"});
    ASSERT_TRUE(client.Started());
    // The client must exit with 0 within 20 seconds; its output is printed otherwise.
    EXPECT_EQ(client.Wait(20s), 0) << client.Out() << client.Err();
    // The call is over; the server would only sit out its closing wait.
    server.Signal(SIGTERM);
    server.Wait(5s);

    std::string expected = caller;
    // Lower-cases byte by byte in ASCII, matching how the detector folds the caller text.
    for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(live.sink->WaitForCaller(expected, 5s));
    live.Stop();
    const auto mine = live.sink->ItemsWithCaller(expected);
    ASSERT_GE(mine.size(), 1u);  // a retransmitted INVITE may draw a second 180
    for (const auto& item : mine) {
        EXPECT_STREQ(item.notice.szFromIP, "127.0.0.1");
        EXPECT_EQ(item.notice.nFromPort, base + 1);  // the calling side: the UAC
        EXPECT_STREQ(item.notice.szToIP, "127.0.0.1");
        EXPECT_EQ(item.notice.nToPort, base);  // the ringing side: the UAS
    }
}

TEST(LiveCapture, CaptureAllDeviceIsRefusedAsNotEthernet) {
    SKIP_UNLESS_LIVE_CAPTURE();
    auto backend = MakePcapCaptureBackend();
    const InterfaceListResult list = backend->ListInterfaces();
    const std::size_t index = IndexOf(list.entries, "any");
    if (index == list.entries.size()) GTEST_SKIP() << "libpcap lists no \"any\" device here";
    // The label is the device name, " - ", and the description.
    EXPECT_EQ(list.entries[index].label, "any - Pseudo-device that captures on all interfaces");
    const auto error = backend->Open(index);
    ASSERT_TRUE(error);
    // "any" is listed but refused at Open, with the error and an Error icon.
    EXPECT_EQ(error->text, "This program works only on Ethernet networks");
    EXPECT_EQ(error->caption, "Error");
    EXPECT_EQ(error->icon, MessageIcon::Error);
    EXPECT_FALSE(backend->StartThread(std::make_shared<CCollectingSink>()));  // nothing opened
}

TEST(LiveCapture, OpenFailuresNameTheDevice) {
    // Needs no skip, because a device that does not exist fails to open with or without
    // privileges. The text carries the device name and the icon is Warning, unlike the refused
    // "any" device.
    OpenResult r = OpenLiveCapture("bvxnosuch0", DefaultNetmask());
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->text, "Unable to open the adapter. bvxnosuch0 is not supported by WinPcap");
    EXPECT_EQ(r.error->caption, "Error");
    EXPECT_EQ(r.error->icon, MessageIcon::Warning);
    EXPECT_NE(r.error->detail, "");

    auto backend = MakePcapCaptureBackend();
    // count is one past the last valid index, so Open gets an index outside the list.
    const std::size_t count = backend->ListInterfaces().entries.size();
    const auto outside = backend->Open(count);  // no such entry: silent
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->text, "");
}

TEST(LiveCapture, StopOnAQuietInterfaceEndsPromptly) {
    SKIP_UNLESS_LIVE_CAPTURE();
    // A fresh veth pair carries no traffic, so the thread only waits for frames.
    MAKE_VETH(veth);
    LiveCapture live;
    // Stop and wait are harmless before any thread exists.
    live.backend->RequestStop();
    // With no thread, a zero-length wait reports true at once.
    EXPECT_TRUE(live.backend->WaitForEnd(0ms));
    ASSERT_NO_FATAL_FAILURE(live.Start(veth.Name()));
    std::this_thread::sleep_for(300ms);  // the thread is now waiting for frames
    // A zero-length wait on the running thread reports false, because it has not ended.
    EXPECT_FALSE(live.backend->WaitForEnd(0ms));
    const auto asked = std::chrono::steady_clock::now();
    live.backend->RequestStop();
    // The repeated request must not lead to a second end report.
    live.backend->RequestStop();
    EXPECT_TRUE(live.backend->WaitForEnd(1s));
    // Stop must break the wait on a silent interface in under a second from the request.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    EXPECT_EQ(live.sink->Ended(), 1);
    // And again after the end: still harmless, still ended once.
    live.backend->RequestStop();
    EXPECT_TRUE(live.backend->WaitForEnd(0ms));
    EXPECT_EQ(live.sink->Ended(), 1);
}

TEST(LiveCapture, DeletingTheInterfaceEndsTheThreadAsAReadError) {
    SKIP_UNLESS_LIVE_CAPTURE();
    MAKE_VETH(veth);
    OpenResult opened = OpenLiveCapture(veth.Name(), DefaultNetmask());
    ASSERT_FALSE(opened.error) << opened.error->text << ": " << opened.error->detail;
    auto sink = std::make_shared<CCollectingSink>();
    // Bypasses the back-end: the opened source moves into a thread that the test owns and queries
    // directly.
    auto thread = CSniffThread::Start(std::move(opened.source), sink);
    ASSERT_TRUE(thread);
    std::this_thread::sleep_for(200ms);
    // Removes the interface while the thread is waiting on it.
    ASSERT_TRUE(veth.Delete());
    EXPECT_TRUE(thread->WaitForEnd(5s));
    EXPECT_EQ(thread->EndReason(), SniffEnd::ReadError);
    EXPECT_NE(thread->ReadError(), "");
    std::cout << "read error: " << thread->ReadError() << "\n";
    EXPECT_EQ(sink->Ended(), 1);
}

// Counts the entries in /proc/self/fd. Any descriptor the listing itself holds is present in both
// counts that are compared.
std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Four cycles, each with two opens and a thread. Any descriptor left behind shows in the final
// count.
TEST(LiveCapture, StartStopCyclesReleaseHandles) {
    SKIP_UNLESS_LIVE_CAPTURE();
    MAKE_VETH(veth);
    auto backend = MakePcapCaptureBackend();
    const auto list = backend->ListInterfaces();
    const std::size_t index = IndexOf(list.entries, veth.Name());
    ASSERT_LT(index, list.entries.size());
    const std::size_t before = OpenDescriptors();
    for (int cycle = 0; cycle < 4; ++cycle) {
        ASSERT_FALSE(backend->Open(index));
        ASSERT_FALSE(backend->Open(index));  // the first, unused handle is let go
        auto sink = std::make_shared<CCollectingSink>();
        ASSERT_TRUE(backend->StartThread(sink));
        EXPECT_FALSE(backend->StartThread(sink));  // one thread at a time
        backend->RequestStop();
        ASSERT_TRUE(backend->WaitForEnd(2s));
        EXPECT_EQ(sink->Ended(), 1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

// A sink whose end report blocks until released, like a receiver that is
// busy when the owner stops waiting.
class CBlockingSink : public CCollectingSink {
public:
    // Records the end first, so the sink's WaitForEnd sees it, and then keeps the capture thread
    // inside this call until Release. The promise's future can be taken only once, so this may run
    // only once per sink.
    void OnCaptureEnded() override {
        CCollectingSink::OnCaptureEnded();
        m_Release.get_future().wait();
    }
    // A promise can be set only once; a second call throws std::future_error.
    void Release() { m_Release.set_value(); }

private:
    std::promise<void> m_Release;
};

TEST(LiveCapture, OwnerThatGivesUpWaitingLeavesTheThreadToEndAlone) {
    SKIP_UNLESS_LIVE_CAPTURE();
    MAKE_VETH(veth);
    auto sink = std::make_shared<CBlockingSink>();
    // A weak_ptr that does not keep the sink alive, used to see when the last owner lets go.
    std::weak_ptr<CBlockingSink> watch = sink;
    {
        LiveCapture live;
        live.sink = sink;
        ASSERT_NO_FATAL_FAILURE(live.Start(veth.Name()));
        live.backend->RequestStop();
        ASSERT_TRUE(sink->WaitForEnd(2s));             // the thread is in the end report
        EXPECT_FALSE(live.backend->WaitForEnd(50ms));  // and has not ended yet
        // Drops LiveCapture's copy, so only the test and the thread hold the sink.
        live.sink.reset();
    }  // the back-end goes away with its thread still running
    // Only now may the thread leave OnCaptureEnded, and its back-end is already gone.
    sink->Release();
    // Drops the test's reference, leaving the thread's as the last one.
    sink.reset();
    // The thread finishes by itself and lets go of the sink.
    for (int i = 0; i < 200 && !watch.expired(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(watch.expired());
}

TEST(WatchCommandLive, PrintsTheCallAndStopsOnSigterm) {
    SKIP_UNLESS_LIVE_CAPTURE();
    // The data path does not exist; stderr must still be empty at the end.
    CChild watch({CliPath(), "watch", "-i", "lo", "--data", "/nonexistent/belvox"});
    ASSERT_TRUE(watch.Started());
    CUdpSocket phone, pbx;
    const std::string caller = UniqueName("cli");
    const std::string tail = "\t" + caller + "\t127.0.0.1:" + std::to_string(pbx.Port()) +
                             "\t127.0.0.1:" + std::to_string(phone.Port());
    // The watcher says nothing when it is ready: send until it reports.
    bool seen = false;
    for (int i = 0; i < 50 && !seen; ++i) {
        // The caller is sent unchanged. UniqueName("cli") yields only lower-case letters and
        // digits, so the detector's lower-casing leaves it equal.
        phone.SendTo(pbx.Port(), Ringing180(caller));
        // ReadUntil checks all of stdout read so far, so a line that arrived in an earlier round
        // still counts. Fifty rounds of 200 ms give ten seconds at most.
        seen = watch.ReadUntil(
            [&](const std::string& out) { return out.find(tail) != std::string::npos; }, 200ms);
    }
    EXPECT_TRUE(seen) << watch.Out() << watch.Err();
    const auto asked = std::chrono::steady_clock::now();
    watch.Signal(SIGTERM);
    // SIGTERM must end the watcher with exit code 0, and it must do so in under two seconds.
    EXPECT_EQ(watch.Wait(5s), 0) << watch.Err();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
    // Every line of ours is "<frame>\t<caller>\t<from>\t<to>" and then what
    // the announcer adds.
    std::istringstream lines(watch.Out());
    for (std::string line; std::getline(lines, line);) {
        if (line.find(caller) == std::string::npos) continue;
        // tab ends the frame number. For "17\tcli…" it is 2, and the substring from there must be
        // exactly the tail, followed by the end of the line or another tab.
        const std::size_t tab = line.find('\t');
        EXPECT_GT(std::stoull(line.substr(0, tab)), 0u);
        EXPECT_EQ(line.substr(tab, tail.size()), tail);
        EXPECT_TRUE(line.size() == tab + tail.size() || line[tab + tail.size()] == '\t') << line;
    }
    EXPECT_EQ(watch.Err(), "");
}

TEST(WatchCommandLive, ListsInterfacesInLibpcapOrder) {
    // Compares the CLI's output with the library listing, one label per line.
    const CliResult r = RunCli({"interfaces"});
    const InterfaceListResult list = ListCaptureInterfaces();
    if (list.error) {
        EXPECT_EQ(r.exitCode, 1);
        return;
    }
    std::string expected;
    for (const auto& e : list.entries) expected += e.label + "\n";
    // An empty list means exit code 1, and a non-empty one means 0.
    EXPECT_EQ(r.exitCode, expected.empty() ? 1 : 0);
    EXPECT_EQ(r.out, expected);
    // Loopback must be listed, with this label.
    EXPECT_THAT(r.out, testing::HasSubstr("lo - No description available\n"));
}

}  // namespace
