// belvox-cli say, and the spoken text of belvox-cli watch, run as the user runs them.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CliTestSupport.h"
#include "records/DataFiles.h"

using namespace cli_test;

namespace {

namespace fs = std::filesystem;

// Folder of packet captures given by the build as BELVOX_CAPTURES; the watch cases read their
// input from it.
const std::string kCaptures = BELVOX_CAPTURES;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives "<missing>" rather than an empty string, so a test can tell an absent
    // file from an empty one.
    if (!in) return "<missing>";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CTempDir {
public:
    CTempDir() {
        char tmpl[] = "/tmp/belvox-announce-cli-XXXXXX";
        // mkdtemp fills in the XXXXXX of the array in place and returns that array.
        m_Path = ::mkdtemp(tmpl);
    }
    // remove_all deletes the folder and everything written into it.
    ~CTempDir() { fs::remove_all(m_Path); }
    std::string operator/(const std::string& name) const { return (m_Path / name).string(); }

private:
    fs::path m_Path;
};

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    // Builds the value from the highest byte down, so the byte at `at` ends up lowest: bytes 10 00
    // read with bytes = 2 give 16.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

struct Wav {
    // Set only when every header check passes and the sample rate is nonzero.
    bool valid = false;
    double seconds = 0;
    double rms = 0;
};

// Reads the 44-byte PCM header this program writes and measures the speech.
Wav ReadWav(const std::string& path) {
    const std::string b = ReadFile(path);
    Wav w;
    // Accepts only the fixed layout: RIFF and WAVEfmt tags, a data chunk at 36, format 1, one
    // channel, 16 bits, and both size fields equal to what the file really holds.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        b.compare(36, 4, "data") != 0 || Le(b, 20, 2) != 1 || Le(b, 22, 2) != 1 || Le(b, 34, 2) != 16 ||
        Le(b, 40, 4) != b.size() - 44 || Le(b, 4, 4) != b.size() - 8) {
        return w;
    }
    const std::uint32_t rate = Le(b, 24, 4);
    // Each sample is two bytes, so a 44,144-byte file holds 22,050 samples, which is one second at
    // a rate of 22,050.
    const std::size_t n = (b.size() - 44) / 2;
    double e = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Casting to int16 restores the sign of the 16-bit sample before it is squared.
        const auto s = static_cast<std::int16_t>(Le(b, 44 + 2 * i, 2));
        e += double(s) * s;
    }
    w.valid = rate > 0;
    w.seconds = rate > 0 ? double(n) / rate : 0;
    // The root of the mean squared sample; silence gives 0, so a floor of 1000 shows the file
    // holds sound.
    w.rms = n > 0 ? std::sqrt(e / double(n)) : 0;
    return w;
}

// Sets only name, number and phrase; the time field stays as NewCallerRecord leaves it.
std::unique_ptr<CallerRecord> Contact(const char* name, const char* number, const char* phrase) {
    auto r = NewCallerRecord();
    SetRecordField(r->szName, name);
    SetRecordField(r->szPhoneNumber, number);
    SetRecordField(r->szSpeakText, phrase);
    return r;
}

TEST(SayCommand, WritesTheSpeechToAWavFile) {
    CTempDir dir;
    const std::string wav = dir / "say.wav";
    // Status 0 with empty stdout: the speech goes only into the file.
    Result r = RunCli(kCli + " say --wav " + Quote(wav) + " Incoming Call From 5 5 5 1 2 1 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    const Wav w = ReadWav(wav);
    ASSERT_TRUE(w.valid);
    // The bounds are loose enough for any voice, yet they rule out an empty or cut-short file.
    EXPECT_GT(w.seconds, 2.0);
    EXPECT_LT(w.seconds, 10.0);
    EXPECT_GT(w.rms, 1000.0);

    // A longer text gives longer speech.
    const std::string longer = dir / "longer.wav";
    r = RunCli(kCli + " say --wav " + Quote(longer) + " " + Quote("Incoming Call From 5 5 5 1 2 1 2 3 4 5 6 7 8 9"));
    EXPECT_EQ(r.status, 0);
    // Seven more digits, each said on its own, must add more than 1.5 seconds.
    EXPECT_GT(ReadWav(longer).seconds, w.seconds + 1.5);
}

TEST(SayCommand, UsageAndWriteErrors) {
    EXPECT_EQ(RunCli(kCli + " say").status, 2);
    EXPECT_EQ(RunCli(kCli + " say --wav").status, 2);
    EXPECT_EQ(RunCli(kCli + " say --bogus hi").status, 2);
    EXPECT_EQ(RunCli(kCli + " say --help").status, 0);
    // A folder that does not exist makes the write fail, which exits 1 rather than the usage code
    // 2.
    EXPECT_EQ(RunCli(kCli + " say --wav /nonexistent-folder/x.wav hello").status, 1);
}

TEST(WatchCommandSpeech, FifthFieldIsTheTextSaidWithTheCurrentPhoneBook) {
    CTempDir dir;
    const std::string prefix = dir / "belvox";
    const std::string capture = Quote(kCaptures + "/cisco_sip_dtmf_info.pcapng");

    // No phone book: the sentence, digits spaced out.
    Result r = RunCli(kCli + " watch -r " + capture + " --data " + Quote(prefix));
    EXPECT_EQ(r.status, 0);
    // Fields are tab-separated; the fifth is the spoken text, here the default sentence with each
    // digit of 1234 followed by a space.
    EXPECT_EQ(r.out, "3\t1234\t10.180.110.65:5060\t10.180.110.58:60105\tIncoming Call From 1 2 3 4 \n");

    // A matching contact's phrase, escaped like the caller field.
    CallerTable book;
    book.push_back(Contact("Other", "999", "not this one"));
    // Number 23 occurs inside caller 1234, so this contact matches; its phrase holds a tab, a
    // backslash, a newline and a control byte to check the escaping.
    book.push_back(Contact("Desk", "23", "Desk\tphone\\line\ncalling \x01!"));
    ASSERT_TRUE(SaveRecordFile(prefix + ".PhoneBook", book));
    const std::string bookBytes = ReadFile(prefix + ".PhoneBook");
    r = RunCli(kCli + " watch -r " + capture + " --data " + Quote(prefix));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "3\t1234\t10.180.110.65:5060\t10.180.110.58:60105\tDesk\\tphone\\\\line\\ncalling \\x01!\n");

    // A contact with no phrase: nothing is said, the field is empty.
    book.insert(book.begin(), Contact("Quiet", "1234", ""));
    ASSERT_TRUE(SaveRecordFile(prefix + ".PhoneBook", book));
    const std::string quietBytes = ReadFile(prefix + ".PhoneBook");
    r = RunCli(kCli + " watch -r " + capture + " -d " + Quote(prefix));
    EXPECT_EQ(r.out, "3\t1234\t10.180.110.65:5060\t10.180.110.58:60105\t\n");

    // The watcher only reads: the phone book is untouched, no call log appears.
    EXPECT_EQ(ReadFile(prefix + ".PhoneBook"), quietBytes);
    // Shows the second save changed the file, so the equality above really proves the watcher did
    // not write it back.
    EXPECT_NE(quietBytes, bookBytes);
    EXPECT_FALSE(fs::exists(prefix + ".CallLog"));
}

TEST(WatchCommandSpeech, WavHoldsEveryCallSpoken) {
    CTempDir dir;
    const std::string one = dir / "one.wav";
    const std::string all = dir / "all.wav";
    // dir / "none" names no files, so every call is announced with the default sentence.
    Result r = RunCli(kCli + " watch -r " + Quote(kCaptures + "/cisco_sip_dtmf_info.pcapng") + " --data " +
                   Quote(dir / "none") + " --wav " + Quote(one));
    ASSERT_EQ(r.status, 0);
    r = RunCli(kCli + " watch -r " + Quote(kCaptures + "/pkts_sipp.pcap") + " --data " + Quote(dir / "none") +
            " --wav " + Quote(all));
    ASSERT_EQ(r.status, 0);
    // One output line per call; at least two are needed to show the calls are spoken one after
    // another.
    const auto lines = static_cast<int>(std::count(r.out.begin(), r.out.end(), '\n'));
    ASSERT_GE(lines, 2);
    const Wav w1 = ReadWav(one);
    const Wav wa = ReadWav(all);
    ASSERT_TRUE(w1.valid);
    ASSERT_TRUE(wa.valid);
    EXPECT_GT(w1.rms, 1000.0);
    EXPECT_GT(wa.rms, 1000.0);
    // "Incoming Call From sipp" once per line, one after the other.
    const Wav single = [&] {
        const std::string path = dir / "single.wav";
        RunCli(kCli + " say --wav " + Quote(path) + " " + Quote("Incoming Call From sipp"));
        return ReadWav(path);
    }();
    ASSERT_TRUE(single.valid);
    // The all-calls file must last as long as the single sentence times the number of lines,
    // within 5 percent, so no call is dropped or overlapped.
    EXPECT_NEAR(wa.seconds / (single.seconds * lines), 1.0, 0.05);

    // Asking for both --speak and --wav is a usage error.
    EXPECT_EQ(RunCli(kCli + " watch -r x.pcap --speak --wav " + Quote(all)).status, 2);
}

}  // namespace
