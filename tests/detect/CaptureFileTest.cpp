// Capture files read through libpcap: third-party captures (sources in
// tests/data/captures/README.md) and files written here; through the
// capture thread and through belvox-cli watch -r.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "DetectTestSupport.h"
#include "detect/SniffThread.h"

using namespace detect_test;
using namespace std::chrono_literals;

namespace {

const std::string kCaptures = BELVOX_CAPTURES;

// mkdtemp rewrites the XXXXXX in place, so the name has to be a writable array. The destructor
// deletes the folder with everything in it.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/belvox-detect-XXXXXX";
        m_Path = mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(m_Path); }
    // Only joins the path; no file is created.
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Reads a whole file through the capture thread.
std::shared_ptr<CCollectingSink> ReadThroughThread(const std::string& path,
                                                   SniffCounts* counts = nullptr) {
    OpenResult opened = OpenCaptureFile(path);
    // The streamed text is evaluated only when the expectation fails, that is, when an error is
    // present.
    EXPECT_FALSE(opened.error) << opened.error->text;
    if (!opened.source) return nullptr;
    auto sink = std::make_shared<CCollectingSink>();
    // Start takes over the source, and the sink is shared with the thread. The caller's
    // ASSERT_TRUE stops the test when this helper returns nullptr.
    auto thread = CSniffThread::Start(std::move(opened.source), sink);
    EXPECT_TRUE(thread);
    if (!thread) return nullptr;
    // A file must end within ten seconds with EndOfFile, and the sink must see exactly one end.
    EXPECT_TRUE(thread->WaitForEnd(10s));
    EXPECT_EQ(thread->EndReason(), SniffEnd::EndOfFile);
    if (counts) *counts = thread->Counts();
    EXPECT_EQ(sink->Ended(), 1);
    return sink;
}

// Source: github.com/aboutsip/pkts, pkts-core/src/test/resources/io/pkts/sipp.pcap (MIT).
TEST(CaptureFile, SippCallsOnLoopbackGiveOneNoticePerRinging) {
    SniffCounts counts;
    auto sink = ReadThroughThread(kCaptures + "/pkts_sipp.pcap", &counts);
    ASSERT_TRUE(sink);
    // Frames are numbered from 1, so each ringing message is checked by its position in the
    // capture.
    std::vector<std::uint64_t> frames;
    for (const auto& item : sink->Items()) {
        frames.push_back(item.frame);
        EXPECT_STREQ(item.notice.szCaller, "sipp");
        EXPECT_STREQ(item.notice.szFromIP, "127.0.0.1");
        EXPECT_EQ(item.notice.nFromPort, 5060);
        EXPECT_STREQ(item.notice.szToIP, "127.0.0.1");
        EXPECT_EQ(item.notice.nToPort, 5090);
    }
    EXPECT_THAT(frames, testing::ElementsAre(2, 6, 12, 18, 26));
    // At least 26, because frame 26 gave a notice and any frames after it still count.
    EXPECT_GE(counts.frames, 26u);
}

// Source: github.com/ahmedelemamn/Wireshark-Captures,
// collab_pcap/sip/sip_dtmf_info.pcapng (public domain).
TEST(CaptureFile, PcapngFromAGateway) {
    auto sink = ReadThroughThread(kCaptures + "/cisco_sip_dtmf_info.pcapng");
    ASSERT_TRUE(sink);
    const auto items = sink->Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].frame, 3u);
    EXPECT_STREQ(items[0].notice.szCaller, "1234");
    EXPECT_STREQ(items[0].notice.szFromIP, "10.180.110.65");
    EXPECT_EQ(items[0].notice.nFromPort, 5060);
    EXPECT_STREQ(items[0].notice.szToIP, "10.180.110.58");
    EXPECT_EQ(items[0].notice.nToPort, 60105);
}

// Source: github.com/aboutsip/pkts, pkts-core/src/test/resources/io/pkts/sipp_sll.pcap (MIT):
// the same calls on a Linux cooked link.
TEST(CaptureFile, CookedLinkIsRefusedAsNotEthernet) {
    // A Linux cooked capture has a non-Ethernet link type, so opening gives an error and no
    // source.
    OpenResult opened = OpenCaptureFile(kCaptures + "/pkts_sipp_sll.pcap");
    ASSERT_TRUE(opened.error);
    EXPECT_FALSE(opened.source);
    EXPECT_EQ(opened.error->text, "This program works only on Ethernet networks");
    EXPECT_EQ(opened.error->caption, "Error");
    // A wrong link type is shown with the Error icon, while a missing file uses Warning.
    EXPECT_EQ(opened.error->icon, MessageIcon::Error);
}

TEST(CaptureFile, MissingFileIsAnOpenFailureWithDetail) {
    OpenResult opened = OpenCaptureFile("/nonexistent/calls.pcap");
    ASSERT_TRUE(opened.error);
    EXPECT_EQ(opened.error->text,
              "Unable to open the adapter. /nonexistent/calls.pcap is not supported by WinPcap");
    EXPECT_EQ(opened.error->caption, "Error");
    EXPECT_EQ(opened.error->icon, MessageIcon::Warning);
    // detail carries libpcap's own message, beside the program's text.
    EXPECT_THAT(opened.error->detail, testing::HasSubstr("No such file"));
}

// Frames the filter drops still count; only IPv4 UDP reaches the detector.
std::vector<std::vector<std::uint8_t>> MixedFrames() {
    std::vector<std::vector<std::uint8_t>> frames;
    auto arp = MakeUdpFrame(Ringing180("arp"));
    // Bytes 12 and 13 are the Ethernet type field. Setting them to 0x0806 makes frame 1 ARP, while
    // its payload is still a ringing message.
    arp[12] = 0x08;
    arp[13] = 0x06;  // 1: ARP
    frames.push_back(arp);
    frames.push_back(
        MakeUdpFrame(Ringing180("tcp"), {10, 0, 0, 2}, 5060, {10, 0, 0, 1}, 5060, 5, 6));  // 2: TCP
    // Nine bytes holding a tab, a backslash, two control bytes and a UTF-8 pair, so that the watch
    // output's escaping can be checked.
    frames.push_back(MakeUdpFrame(Ringing180(std::string("a\tb\\c\x01\x7f\xc3\xa9", 9)),
                                  {192, 0, 2, 7}, 5070, {198, 51, 100, 9}, 40000));  // 3
    // A UDP payload with no SIP start line passes the filter but must give no notice.
    frames.push_back(MakeUdpFrame(std::string(200, 'r')));                           // 4: RTP-like
    frames.push_back(
        MakeUdpFrame(Ringing180("second"), {10, 0, 0, 2}, 5060, {10, 0, 0, 1}, 5060));  // 5
    return frames;
}

TEST(CaptureFile, FilterAppliesAndEveryFrameIsNumbered) {
    TempDir dir;
    WritePcap(dir.File("mixed.pcap"), MixedFrames());
    SniffCounts counts;
    auto sink = ReadThroughThread(dir.File("mixed.pcap"), &counts);
    ASSERT_TRUE(sink);
    const auto items = sink->Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].frame, 3u);
    EXPECT_EQ(items[1].frame, 5u);
    EXPECT_STREQ(items[1].notice.szCaller, "second");
    // All five frames count, including the ARP and TCP frames the filter drops.
    EXPECT_EQ(counts.frames, 5u);
}

// The first four fields of each line: frame, caller, calling side, ringing
// side. What follows (the text said for the call) belongs to the announcer.
std::string FourFields(const std::string& out) {
    std::istringstream lines(out);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        std::size_t cut = 0;
        // Each pass looks for the next tab after the last one found. After four passes, the cut
        // sits at the fourth tab, keeping four fields. If a line has fewer tabs, cut becomes npos
        // and the whole line is kept.
        for (int i = 0; i < 4 && cut != std::string::npos; ++i)
            cut = line.find('\t', cut + (i ? 1 : 0));
        result += line.substr(0, cut) + "\n";
    }
    return result;
}

TEST(WatchCommand, ReplaysAFileAsTabSeparatedLines) {
    TempDir dir;
    WritePcap(dir.File("mixed.pcap"), MixedFrames());
    const CliResult r = RunCli({"watch", "-r", dir.File("mixed.pcap"), "--data", dir.File("none")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Tab is written as \t, a backslash is doubled, and control bytes become \x with uppercase
    // hex, while UTF-8 bytes pass unchanged. Addresses appear in the reverse order of
    // MakeUdpFrame's two address arguments: for frame 5, the {10,0,0,2} passed first appears last.
    EXPECT_EQ(FourFields(r.out),
              "3\ta\\tb\\\\c\\x01\\x7F\xc3\xa9\t198.51.100.9:40000\t192.0.2.7:5070\n"
              "5\tsecond\t10.0.0.1:5060\t10.0.0.2:5060\n");
    // A successful replay writes nothing to standard error.
    EXPECT_EQ(r.err, "");
}

TEST(WatchCommand, ThirdPartyCaptures) {
    // Sources as above: pkts (MIT) and Wireshark-Captures (public domain).
    TempDir dir;
    CliResult r =
        RunCli({"watch", "--read", kCaptures + "/pkts_sipp.pcap", "--data", dir.File("none")});
    EXPECT_EQ(r.exitCode, 0);
    // The same frame numbers and addresses that the capture thread gives above.
    EXPECT_EQ(FourFields(r.out),
              "2\tsipp\t127.0.0.1:5060\t127.0.0.1:5090\n"
              "6\tsipp\t127.0.0.1:5060\t127.0.0.1:5090\n"
              "12\tsipp\t127.0.0.1:5060\t127.0.0.1:5090\n"
              "18\tsipp\t127.0.0.1:5060\t127.0.0.1:5090\n"
              "26\tsipp\t127.0.0.1:5060\t127.0.0.1:5090\n");
    r = RunCli(
        {"watch", "-r", kCaptures + "/cisco_sip_dtmf_info.pcapng", "--data", dir.File("none")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(FourFields(r.out), "3\t1234\t10.180.110.65:5060\t10.180.110.58:60105\n");
}

TEST(WatchCommand, CaptureFailuresExitOneWithTheTextOnStandardError) {
    CliResult r = RunCli({"watch", "-r", kCaptures + "/pkts_sipp_sll.pcap"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, testing::HasSubstr("This program works only on Ethernet networks"));

    r = RunCli({"watch", "-r", "/nonexistent/calls.pcap"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(
        r.err,
        testing::HasSubstr(
            "Unable to open the adapter. /nonexistent/calls.pcap is not supported by WinPcap"));
    EXPECT_THAT(r.err, testing::HasSubstr("No such file"));  // libpcap's detail beside it
}

TEST(WatchCommand, WrongUsageExitsTwo) {
    // No source, both -i and -r, -r without a file, an unknown option, an extra argument, an
    // argument to interfaces, and an unknown command.
    const std::vector<std::vector<std::string>> wrong = {
        {"watch"},
        {"watch", "-i", "lo", "-r", "x.pcap"},
        {"watch", "-r"},
        {"watch", "--bogus"},
        {"watch", "-r", "x.pcap", "extra"},
        {"interfaces", "extra"},
        {"nosuchcommand"},
    };
    for (const auto& args : wrong) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "") << testing::PrintToString(args);
        EXPECT_NE(r.err, "") << testing::PrintToString(args);
    }
    // Help is not a usage error: it exits 0 and writes to standard output.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"watch", "--help"}, {"--help"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_THAT(r.out, testing::HasSubstr("watch"));
    }
}

}  // namespace
