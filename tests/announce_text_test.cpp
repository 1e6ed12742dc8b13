// The texts a call produces: announcement, display and panel texts, time text.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "announce/IncomingCall.h"

namespace {

// One table row: the caller text handed to MakeAnnouncement and the exact sentence expected back,
// trailing blanks included.
struct AnnouncementCase {
    const char* caller;
    const char* expected;
};

// Value-parameterised fixture: each AnnouncementCase listed in INSTANTIATE_TEST_SUITE_P below runs
// as its own test instance.
class AnnouncementTest : public testing::TestWithParam<AnnouncementCase> {};

TEST_P(AnnouncementTest, MakesTheSentence) {
    EXPECT_EQ(MakeAnnouncement(GetParam().caller), GetParam().expected);
}

// The digit lengths 1, 9, 10, 12 and 14 around 13 show that only exactly 13 characters trigger the
// blanking. Because "+491555777121" and "office.desk77" are blanked too, the length rule is
// checked before any digit test. For "4915557771212" the first character becomes a blank and
// characters 2 to 11 stay, giving "9155577712". The last two become blanks, so the caller part is
// still 13 characters long.
INSTANTIATE_TEST_SUITE_P(
    Callers, AnnouncementTest,
    testing::Values(
        // digits: each followed by one blank, a blank at the end
        AnnouncementCase{"5557771212", "Incoming Call From 5 5 5 7 7 7 1 2 1 2 "},
        AnnouncementCase{"5", "Incoming Call From 5 "},
        AnnouncementCase{"555777121", "Incoming Call From 5 5 5 7 7 7 1 2 1 "},
        AnnouncementCase{"555777121212", "Incoming Call From 5 5 5 7 7 7 1 2 1 2 1 2 "},
        AnnouncementCase{"55577712121234", "Incoming Call From 5 5 5 7 7 7 1 2 1 2 1 2 3 4 "},
        // letters and signs are said as they stand
        AnnouncementCase{"office7", "Incoming Call From office7"},
        AnnouncementCase{"+15557771212", "Incoming Call From +15557771212"},
        AnnouncementCase{"555-7771212", "Incoming Call From 555-7771212"},
        AnnouncementCase{"5557771212\xC2\xB2", "Incoming Call From 5557771212\xC2\xB2"},
        // empty caller: the sentence ends with the blank after From
        AnnouncementCase{"", "Incoming Call From "},
        // 13 characters: first and last two become blanks, never spaced out
        AnnouncementCase{"4915557771212", "Incoming Call From  9155577712  "},
        AnnouncementCase{"+491555777121", "Incoming Call From  4915557771  "},
        AnnouncementCase{"office.desk77", "Incoming Call From  ffice.desk  "}));

// IsAllDigits returns an int, 1 or 0. An empty text counts as all digits. Only '0' to '9' pass, so
// the bytes just outside that range ('/' and ':'), signs, blanks and any byte above 0x7F all give
// 0.
TEST(IsAllDigitsTest, OnlyAsciiDigits) {
    struct {
        const char* text;
        int expected;
    } const cases[] = {
        {"", 1},        {"0123456789", 1}, {"7", 1},     {"12a", 0},   {" 12", 0},
        {"12 ", 0},     {"/", 0},          {":", 0},     {"+1", 0},    {"\xB2", 0},
        {"\xD9\xA3", 0},  // ARABIC-INDIC DIGIT THREE is no ASCII digit
    };
    // The text is streamed into the failure message so that a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(IsAllDigits(c.text), c.expected) << '"' << c.text << '"';
    // A four-byte view with a NUL inside: if the check stopped at the first zero byte, "12" would
    // pass, so it must reach the NUL and reject it.
    EXPECT_EQ(IsAllDigits(std::string_view("12\0" "3", 4)), 0);
}

// The zero-initialised struct, plus strncpy limited to size minus one, keeps every text field
// NUL-terminated even for overlong input. Ports are cut to 16 bits.
CallNotice Notice(const char* caller, const char* fromIp, unsigned fromPort, const char* toIp, unsigned toPort) {
    CallNotice n{};
    std::strncpy(n.szCaller, caller, sizeof n.szCaller - 1);
    std::strncpy(n.szFromIP, fromIp, sizeof n.szFromIP - 1);
    std::strncpy(n.szToIP, toIp, sizeof n.szToIP - 1);
    n.nFromPort = static_cast<std::uint16_t>(fromPort);
    n.nToPort = static_cast<std::uint16_t>(toPort);
    return n;
}

TEST(PanelTextTest, TabsLineBreaksAndPortsInOrder) {
    // 65535 is the largest 16-bit port, so the panel must print ports as unsigned numbers.
    const CallNotice n = Notice("5557771212", "192.168.1.20", 5060, "10.0.0.7", 65535);
    // Four lines are joined by '\n' with no newline at the end. The labels take one, two, three
    // and two tabs, and each port follows its address after a colon.
    EXPECT_EQ(MakePanelText("Alice (5557771212)", n, "Thu Jan 31 2008 (09:41:05 PM)"),
              "Incoming Call From:\tAlice (5557771212)\n"
              "From IP:\t\t192.168.1.20:5060\n"
              "To IP:\t\t\t10.0.0.7:65535\n"
              "Time of Call:\t\tThu Jan 31 2008 (09:41:05 PM)");
    // With an empty caller and an empty time, every label and tab is still kept, and port 0 prints
    // as "0".
    const CallNotice z = Notice("", "0.0.0.0", 0, "255.255.255.255", 1);
    EXPECT_EQ(MakePanelText("", z, ""),
              "Incoming Call From:\t\nFrom IP:\t\t0.0.0.0:0\nTo IP:\t\t\t255.255.255.255:1\nTime of Call:\t\t");
}

TEST(DisplayTextTest, NameAndCallerOrCallerAlone) {
    auto contact = NewCallerRecord();
    SetRecordField(contact->szName, "Alice");
    // With a contact, the name comes first and the caller follows in parentheses. A null contact
    // gives the caller alone.
    EXPECT_EQ(MakeDisplayText(contact.get(), "5557771212"), "Alice (5557771212)");
    EXPECT_EQ(MakeDisplayText(nullptr, "5557771212"), "5557771212");
    SetRecordField(contact->szName, "");
    // An empty name is not treated like a missing contact: the blank and the parentheses remain.
    EXPECT_EQ(MakeDisplayText(contact.get(), "x"), " (x)");
    // The longest name with the longest caller stays whole.
    SetRecordField(contact->szName, std::string(259, 'n'));
    const std::string caller(99, 'c');
    // The result must be the plain joining of the parts, 259 + 2 + 99 + 1 = 361 characters, with
    // nothing cut off.
    EXPECT_EQ(MakeDisplayText(contact.get(), caller), std::string(259, 'n') + " (" + caller + ")");
}

TEST(AnnouncementForTest, ContactPhraseUnchangedElseSentence) {
    CallerTable book;
    auto add = [&](const char* number, const char* phrase) {
        auto r = NewCallerRecord();
        SetRecordField(r->szPhoneNumber, number);
        SetRecordField(r->szSpeakText, phrase);
        book.push_back(std::move(r));
    };
    // The stored "7771212" is tried against the longer caller "5557771212", so a match need not
    // cover the whole caller.
    add("7771212", "Mum is calling");
    add("5551234", "");
    EXPECT_EQ(AnnouncementFor(book, "5557771212"), "Mum is calling");
    EXPECT_EQ(AnnouncementFor(book, "5551234"), "");  // empty phrase: nothing, not the sentence
    // With no matching record, the generated sentence is used.
    EXPECT_EQ(AnnouncementFor(book, "999"), "Incoming Call From 9 9 9 ");
    // An empty stored number then matches "999", which matched nothing before, so its phrase
    // replaces the sentence.
    add("", "anyone");
    EXPECT_EQ(AnnouncementFor(book, "999"), "anyone");
}

// Sets TZ for one test and puts it back afterwards.
class TimeTextTest : public testing::Test {
protected:
    // TZ is saved before it is forced to UTC, so that TearDown can restore it. tzset makes the C
    // library read the variable again.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) m_strOldTz = tz, m_bHadTz = true;
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    // The locale is also reset to "C", so a test that leaves early after switching locale does not
    // affect later tests.
    void TearDown() override {
        if (m_bHadTz)
            setenv("TZ", m_strOldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        std::setlocale(LC_ALL, "C");
    }
    // timegm reads the fields as UTC whatever TZ says. tm_year counts from 1900 and tm_mon from 0,
    // so At(2008, 1, 31, ...) sets tm_year 108 and tm_mon 0.
    static std::time_t At(int year, int mon, int day, int h, int m, int s) {
        struct tm t {};
        t.tm_year = year - 1900;
        t.tm_mon = mon - 1;
        t.tm_mday = day;
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_sec = s;
        return timegm(&t);
    }
    std::string m_strOldTz;
    bool m_bHadTz = false;
};

TEST_F(TimeTextTest, FormatOfTheCallTime) {
    // 21:41:05 shows the 12-hour clock with a leading zero, 09 PM. Hour 0 prints as 12 AM and
    // 12:30 as PM, and days are padded, as in "04".
    EXPECT_EQ(MakeTimeText(At(2008, 1, 31, 21, 41, 5)), "Thu Jan 31 2008 (09:41:05 PM)");
    EXPECT_EQ(MakeTimeText(At(2024, 7, 4, 0, 0, 0)), "Thu Jul 04 2024 (12:00:00 AM)");
    EXPECT_EQ(MakeTimeText(At(1999, 12, 5, 12, 30, 59)), "Sun Dec 05 1999 (12:30:59 PM)");
}

TEST_F(TimeTextTest, EnglishNamesWhateverTheUserLocale) {
    // No other locale may be installed: build a German one for this test.
    const auto dir = std::filesystem::temp_directory_path() / ("belvox-locale-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // localedef's output is thrown away; only its exit code is checked below.
    const std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    // LOCPATH makes setlocale look in the freshly built folder. It is removed right after loading,
    // so it affects no later lookup.
    setenv("LOCPATH", dir.c_str(), 1);
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    unsetenv("LOCPATH");
    // The folder is removed before skipping, because GTEST_SKIP returns from the test.
    if (rc != 0 || set == nullptr) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no German locale can be made here (localedef)";
    }
    const std::time_t t = At(2008, 1, 31, 21, 41, 5);
    // The locale is in force: plain strftime says "Do" for Thursday.
    char local[100];
    struct tm tmv {};
    localtime_r(&t, &tmv);
    std::strftime(local, sizeof local, "%a %b", &tmv);
    // This proves the locale really changed the day and month names, so the next line shows that
    // MakeTimeText does not depend on the locale.
    EXPECT_STRNE(local, "Thu Jan");
    EXPECT_EQ(MakeTimeText(t), "Thu Jan 31 2008 (09:41:05 PM)");
    std::setlocale(LC_ALL, "C");
    std::filesystem::remove_all(dir);
}

}  // namespace
