// The ringing detector and its case-folding search, on frames built here.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "DetectTestSupport.h"
#include "detect/RingingDetector.h"

using detect_test::MakeUdpFrame;
using detect_test::Ringing180;

namespace {

// The detector sees exactly `length` bytes on the heap, so that the address
// sanitizer catches any read past the captured length.
std::unique_ptr<CallNotice> Detect(const std::vector<std::uint8_t>& frame, std::size_t length) {
    // Even for length 0 one byte is allocated, so the pointer stays valid; memcpy then copies
    // nothing. length must not exceed frame.size().
    auto bytes = std::make_unique<std::uint8_t[]>(length == 0 ? 1 : length);
    std::memcpy(bytes.get(), frame.data(), length);
    return DetectRinging(bytes.get(), length);
}
std::unique_ptr<CallNotice> Detect(const std::vector<std::uint8_t>& frame) {
    return Detect(frame, frame.size());
}

std::ptrdiff_t Find(std::string_view pattern, std::string_view frame, std::size_t start = 0) {
    // make_unique value-initialises the block, so the extra byte is zero and an empty frame still
    // has a valid pointer. The length passed leaves that byte out.
    auto bytes = std::make_unique<std::uint8_t[]>(frame.size() + 1);
    std::memcpy(bytes.get(), frame.data(), frame.size());
    return FindNoCase(pattern.data(), pattern.size(), bytes.get(), frame.size(), start);
}

// The rules taken literally, one position and one byte at a time.
std::ptrdiff_t NaiveFind(std::string_view pattern, std::string_view frame, std::size_t start) {
    // An empty pattern never matches. Only A to Z in the frame fold to lower case, while the
    // pattern is compared as given. Returning -1 when a partial match reaches the end is correct,
    // because every later start has even fewer bytes left.
    if (pattern.empty()) return -1;
    for (std::size_t i = start; i < frame.size(); ++i) {
        std::size_t k = 0;
        for (; k < pattern.size(); ++k) {
            if (i + k >= frame.size()) return -1;  // partial match runs into the end
            unsigned char b = static_cast<unsigned char>(frame[i + k]);
            if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 0x20);
            if (b != static_cast<unsigned char>(pattern[k])) break;
        }
        if (k == pattern.size()) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

struct FindCase {
    const char* name;
    std::string pattern;
    std::string frame;
    std::size_t start;
    std::ptrdiff_t expected;
};

// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindNoCaseTable : public testing::TestWithParam<FindCase> {};

TEST_P(FindNoCaseTable, FindsFirstFoldedMatch) {
    const FindCase& c = GetParam();
    EXPECT_EQ(Find(c.pattern, c.frame, c.start), c.expected);
}

// Worked rows: "SIP/2.0 " is 8 bytes, so "180 ringing" is found at 8. "ABC" never matches, because
// upper-case pattern letters are never folded. "abcd" in "abcxabc" fails, because the only "abc"
// after the miss runs into the end. A start at or beyond the length gives -1. A NUL inside the
// frame is an ordinary byte.
INSTANTIATE_TEST_SUITE_P(
    Rules, FindNoCaseTable,
    testing::Values(FindCase{"AtStart", "abc", "abcdef", 0, 0},
                    FindCase{"Later", "def", "abcdef", 0, 3},
                    FindCase{"FirstOfTwo", "ab", "xxabyyab", 0, 2},
                    FindCase{"FromStart", "ab", "xxabyyab", 3, 6},
                    FindCase{"AtStartPosition", "ab", "xxabyyab", 2, 2},
                    FindCase{"CapitalsInFrameFold", "180 ringing", "SIP/2.0 180 RINGING\r\n", 0, 8},
                    FindCase{"MixedCase", "content-length:", "x CoNtEnT-LeNgTh: 0", 0, 2},
                    FindCase{"PatternNeverConverted", "ABC", "ABCabc", 0, -1},
                    FindCase{"OnlyAtoZFold", "{", "[", 0, -1},     // 0x5B is not a letter
                    FindCase{"AtSignNotFolded", "`", "@", 0, -1},  // 0x40 + 0x20 = '`'
                    FindCase{"HighBytesUnchanged", "\xe4", "\xc4\xe4", 0, 1},
                    FindCase{"HighBytesNotFolded", "\xe4", "\xc4", 0, -1},
                    FindCase{"WhollyInside", "abc", "xxabc", 0, 2},
                    FindCase{"PartialAtEnd", "abcd", "xxabc", 0, -1},
                    FindCase{"PartialAtEndAfterMiss", "abcd", "abcxabc", 0, -1},
                    FindCase{"StartAtLength", "a", "aaa", 3, -1},
                    FindCase{"StartBeyondLength", "a", "aaa", 10, -1},
                    FindCase{"EmptyPattern", "", "abc", 0, -1},
                    FindCase{"PatternLongerThanFrame", "abcdef", "abc", 0, -1},
                    FindCase{"EmptyFrame", "a", "", 0, -1},
                    FindCase{"NulInsideFrameIsAByte", std::string("b\0c", 3),
                             std::string("ab\0c", 4), 0, 1},
                    FindCase{"TwoBlanksDoNotMatch", "180 ringing", "SIP/2.0 180  Ringing", 0, -1}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// The block scans (16, 32 and 64 positions at a time, chosen by frame length
// and CPU) must agree with the literal rules at every alignment, for every
// kind of first and probe byte, and at the frame's end.
TEST(FindNoCase, AgreesWithLiteralRulesOnRandomFrames) {
    // The fixed seed makes every round repeat identically, so a failure can be reproduced.
    std::mt19937 rng(20261216);
    // The letters come in both cases, with the bytes on either side of the A to Z and a to z
    // ranges, high bytes, CR, LF and separators. This checks that only A to Z fold.
    const std::string alphabet = "aAbB1@`[{0 \r\n\x80\xc1\xe1zZ:-";
    // The patterns include single bytes, a high byte, a repeated prefix and a 41-byte pattern,
    // longer than 32 positions.
    const std::vector<std::string> patterns = {"a",
                                               "ab",
                                               "ba1",
                                               "1a",
                                               "@a",
                                               "za:",
                                               "\xe1"
                                               "a",
                                               "aaaaaaaaab",
                                               "180 ringing",
                                               "[a",
                                               "content-length:",
                                               "a1",
                                               "zz",
                                               std::string(40, 'a') + "1"};
    for (int round = 0; round < 4000; ++round) {
        // Frames are 0 to 299 bytes long, so short frames and several block lengths all occur.
        std::string frame(rng() % 300, ' ');
        for (char& ch : frame) ch = alphabet[rng() % alphabet.size()];
        const std::string& pattern = patterns[rng() % patterns.size()];
        // Plant the pattern sometimes, in mixed case.
        if (rng() % 2 && frame.size() >= pattern.size()) {
            // at ranges over 0 to size - pattern.size(), so the planted copy always fits.
            const std::size_t at = rng() % (frame.size() - pattern.size() + 1);
            for (std::size_t k = 0; k < pattern.size(); ++k) {
                char ch = pattern[k];
                // Each lower-case letter is upper-cased with an even chance, to exercise the
                // frame-side folding; other bytes are kept.
                if (ch >= 'a' && ch <= 'z' && rng() % 2) ch = static_cast<char>(ch - 0x20);
                frame[at + k] = ch;
            }
        }
        // start runs from 0 to size + 1, covering a start exactly at the length and one past it.
        const std::size_t start = rng() % (frame.size() + 2);
        ASSERT_EQ(Find(pattern, frame, start), NaiveFind(pattern, frame, start))
            << "pattern '" << pattern << "' frame '" << frame << "' start " << start;
    }
}

struct DetectCase {
    const char* name;
    std::string payload;
    // For example, "OtherStatus" holds std::nullopt, while "EmptyUserPart" holds an empty string:
    // a notice with empty caller text.
    std::optional<std::string> caller;  // nullopt: no notice
};

void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.name;
}

class DetectorTable : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectorTable, YieldsTheExpectedCaller) {
    const DetectCase& c = GetParam();
    // Uses MakeUdpFrame's default addresses and ports; only the payload varies.
    auto notice = Detect(MakeUdpFrame(c.payload));
    if (!c.caller) {
        EXPECT_EQ(notice, nullptr);
        return;
    }
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(std::string(notice->szCaller), *c.caller);
}

// kHead and kTail put a valid status line before, and To and Content-Length after, a From line
// that each case varies.
const std::string kHead = "SIP/2.0 180 Ringing\r\nVia: SIP/2.0/UDP 10.0.0.1\r\n";
const std::string kTail = "To: <sip:desk@10.0.0.2>;tag=9\r\nContent-Length: 0\r\n\r\n";

// Rules the rows show: markers match in any case, but "180  Ringing" with two blanks does not. A
// Content-Length only before the 180 does not count, and the compact forms f: and l: are not
// recognised. A From without "<sip:" takes the To user, and a CR before "@" gives empty text. A
// 150-byte user is cut to 99 bytes. With 98 × 'x' before "\xc3\xa9", cutting at 99 would split
// that character, so only 98 bytes are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectorTable,
    testing::Values(
        DetectCase{"Digits", Ringing180("5557771212"), "5557771212"},
        DetectCase{"UserPartLowerCased", Ringing180("Office.Desk7"), "office.desk7"},
        DetectCase{"AllCapitalsUser", Ringing180("ALICE"), "alice"},
        DetectCase{"MarkersInCapitals",
                   "SIP/2.0 180 RINGING\r\nFROM: <sip:Bob@h>\r\nCONTENT-LENGTH: 0\r\n\r\n", "bob"},
        DetectCase{"HighBytesKept", Ringing180("J\xc3\x96rg"), "j\xc3\x96rg"},
        DetectCase{"TwoBlanks", "SIP/2.0 180  Ringing\r\nFrom: <sip:a@h>\r\nContent-Length: 0\r\n",
                   std::nullopt},
        DetectCase{"OtherStatus",
                   "SIP/2.0 183 Session Progress\r\nFrom: <sip:a@h>\r\nContent-Length: 0\r\n",
                   std::nullopt},
        DetectCase{
            "LengthOnlyBefore",
            "Content-Length: 0\r\n\r\nSIP/2.0 180 Ringing\r\nFrom: <sip:a@h>\r\nTo: <sip:b@h>\r\n",
            std::nullopt},
        DetectCase{"FirstLengthBeforeCounts",
                   "Content-Length: 0\r\n\r\n" + kHead + "From: <sip:a@h>\r\n" + kTail,
                   std::nullopt},
        DetectCase{"NoContentLength", kHead + "From: <sip:a@h>\r\nTo: <sip:b@h>\r\n\r\n",
                   std::nullopt},
        DetectCase{"CompactFrom", kHead + "f: <sip:a@h>\r\nt: <sip:b@h>\r\nContent-Length: 0\r\n",
                   std::nullopt},
        DetectCase{"CompactLength", kHead + "From: <sip:a@h>\r\nl: 0\r\n\r\n", std::nullopt},
        DetectCase{
            "FromWithoutBracketsTakesTo",
            kHead + "From: sip:alice@h;tag=1\r\nTo: <sip:Desk@10.0.0.2>\r\nContent-Length: 0\r\n",
            "desk"},
        DetectCase{"FromOnlyBeforeMarker",
                   "From: <sip:early@h>\r\n" + kHead + "Content-Length: 0\r\n", std::nullopt},
        DetectCase{"EmptyUserPart", kHead + "From: <sip:@10.0.0.1>;tag=1\r\n" + kTail, ""},
        DetectCase{"NoUserPartLaterAtIsDebris",
                   kHead + "From: <sip:10.0.0.5>;tag=1\r\nTo: \"bob\" "
                           "<sip:bob@10.0.0.2>\r\nContent-Length: 0\r\n",
                   ""},
        DetectCase{"CarriageReturnBeforeAt", kHead + "From: <sip:abc\rdef@h>\r\n" + kTail, ""},
        DetectCase{"NoAtAnywhere", kHead + "From: <sip:10.0.0.5>\r\nContent-Length: 0\r\n",
                   std::nullopt},
        DetectCase{"NoSipUriAfterFrom", kHead + "From: <tel:+15551234>\r\nContent-Length: 0\r\n",
                   std::nullopt},
        DetectCase{"SecureScheme",
                   kHead + "From: <sips:a@h>\r\nTo: <sips:b@h>\r\nContent-Length: 0\r\n",
                   std::nullopt},
        DetectCase{"NulHidesFrom",
                   std::string("SIP/2.0 180 Ringing\r\n\0", 22) + "From: <sip:a@h>\r\n" + kTail,
                   std::nullopt},
        DetectCase{"NulAfterAtHarmless",
                   kHead + "From: <sip:carol@h>" + std::string("\0", 1) + "\r\n" + kTail, "carol"},
        DetectCase{"UserOf150Cut", Ringing180(std::string(150, '7')), std::string(99, '7')},
        DetectCase{"UserOf99Kept", Ringing180(std::string(99, 'x')), std::string(99, 'x')},
        DetectCase{"CutDoesNotSplitCharacter", Ringing180(std::string(98, 'x') + "\xc3\xa9z"),
                   std::string(98, 'x')},
        DetectCase{"AtInsideTextBetweenMarkersOnly",
                   kHead + "From: <sip:dave@h>\r\n" + kTail + "From: <sip:eve@h>", "dave"}),
    [](const testing::TestParamInfo<DetectCase>& info) { return std::string(info.param.name); });

TEST(Detector, FillsAddressesAndPortsFromTheFrame) {
    const auto frame =
        MakeUdpFrame(Ringing180("5557771212"), {192, 168, 200, 254}, 5070, {10, 1, 2, 3}, 65001);
    auto notice = Detect(frame);
    ASSERT_NE(notice, nullptr);
    EXPECT_STREQ(notice->szFromIP, "10.1.2.3");       // destination: the calling side
    EXPECT_STREQ(notice->szToIP, "192.168.200.254");  // source: the ringing phone
    EXPECT_EQ(notice->nToPort, 5070);                 // source port
    EXPECT_EQ(notice->nFromPort, 65001);              // destination port
}

TEST(Detector, NoticeIsZeroFilledBeyondTheTexts) {
    auto notice = Detect(MakeUdpFrame(Ringing180("ab"), {1, 2, 3, 4}, 1, {5, 6, 7, 8}, 2));
    ASSERT_NE(notice, nullptr);
    for (std::size_t i = 2; i < sizeof notice->szCaller; ++i) ASSERT_EQ(notice->szCaller[i], 0);
    for (std::size_t i = 7; i < sizeof notice->szFromIP; ++i) ASSERT_EQ(notice->szFromIP[i], 0);
}

TEST(Detector, PortsFollowTheHeaderLength) {
    // IPv4 options move the UDP header; the payload holds the markers either way.
    const auto frame = MakeUdpFrame(Ringing180("opt"), {10, 0, 0, 2}, 5062, {10, 0, 0, 1}, 5064, 8);
    auto notice = Detect(frame);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->nToPort, 5062);
    EXPECT_EQ(notice->nFromPort, 5064);
}

// Every cut of a valid frame: nothing is read past the cut, and a notice
// appears exactly once both markers and the "@" lie inside it.
TEST(Detector, EveryCapturedLengthIsSafe) {
    // ihl 5 and 15 cover the smallest and the largest IPv4 header; with 15 the ports sit at bytes
    // 74 to 77.
    for (int ihl : {5, 15}) {
        const auto frame =
            MakeUdpFrame(Ringing180("zed"), {10, 0, 0, 2}, 5060, {10, 0, 0, 1}, 5060, ihl);
        const std::string text(frame.begin(), frame.end());
        // "Content-Length:" is 15 bytes, so needed is the first length that holds the whole end
        // marker. A notice must appear at that length and at no shorter one.
        const std::size_t needed = text.find("Content-Length:") + 15;
        for (std::size_t length = 0; length <= frame.size(); ++length) {
            auto notice = Detect(frame, length);
            ASSERT_EQ(notice != nullptr, length >= needed) << "ihl " << ihl << " length " << length;
            if (notice) {
                ASSERT_STREQ(notice->szCaller, "zed");
            }
        }
    }
}

TEST(Detector, HeaderLengthBeyondTheFrameYieldsNothing) {
    // IHL 15 puts the ports at bytes 74..77; the markers sit before them.
    auto frame = MakeUdpFrame("");
    // Keeps only the Ethernet and 20-byte IPv4 headers (14 + 20 = 34 bytes). The SIP text then
    // goes where the UDP header would be.
    frame.resize(34);
    const std::string sip = "180 ringing from: <sip:a@h> content-length:";
    frame.insert(frame.end(), sip.begin(), sip.end());
    // 0x4F gives version 4 with IHL 15, a 60-byte IP header.
    frame[14] = 0x4F;
    // 34 + 43 text bytes make 77, one short of the ports' end at 78.
    ASSERT_LT(frame.size(), 78u);
    EXPECT_EQ(Detect(frame), nullptr);
    // Padding to 78 makes the ports readable, and the notice appears. The markers are found even
    // though they lie inside the header that IHL claims.
    frame.resize(78, ' ');
    EXPECT_NE(Detect(frame), nullptr);
}

}  // namespace
