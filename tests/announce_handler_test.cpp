// The incoming-call handler on real data files: what it shows, says, stamps,
// logs and writes, and in which order.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "announce/IncomingCall.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as "<missing>", letting a case check that a file was never written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of a record file, made here by hand from the layout.
std::string FileBytes(const std::vector<CallerRecord>& records) {
    // Starts with the four tag bytes the program writes, then the record count with the low byte
    // first; the records follow as their raw bytes.
    std::string out("\xE8\x03\x00\x00", 4);
    const auto n = static_cast<std::uint32_t>(records.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
    for (const auto& r : records) out.append(reinterpret_cast<const char*>(&r), sizeof r);
    return out;
}

CallerRecord Record(std::string_view name, std::string_view phrase, std::string_view number, std::string_view time) {
    // Zero-initialised, so every byte after the copied text is 0, matching a cleared field in a
    // saved file.
    CallerRecord r{};
    std::memcpy(r.szName, name.data(), name.size());
    std::memcpy(r.szSpeakText, phrase.data(), phrase.size());
    std::memcpy(r.szPhoneNumber, number.data(), number.size());
    std::memcpy(r.szCallTime, time.data(), time.size());
    return r;
}

class CFakeWindow final : public IIncomingCallWindow {
public:
    // Each hook records its event name before calling onEvent, so the hook can read events.back()
    // to learn which event fired.
    void PopUp() override {
        events.push_back("popup");
        if (onEvent) onEvent();
    }
    void SetStatusText(const std::string& text) override {
        events.push_back("status");
        status = text;
        if (onEvent) onEvent();
    }
    std::vector<std::string> events;
    std::string status;
    std::function<void()> onEvent;
};

class CFakeVoice final : public ISpeechVoice {
public:
    // Keeps every text in call order, empty ones included, then runs onSpeak.
    void Speak(std::string_view text) override {
        spoken.emplace_back(text);
        if (onSpeak) onSpeak();
    }
    std::vector<std::string> spoken;
    std::function<void()> onSpeak;
};

// The text the handler must produce for the fixed clock below when TZ is UTC.
constexpr const char* kTime = "Thu Jan 31 2008 (09:41:05 PM)";

class IncomingCallTest : public testing::Test {
protected:
    void SetUp() override {
        // TZ is saved and forced to UTC0 so the time text does not depend on the machine's zone;
        // TearDown puts the old value back.
        if (const char* tz = std::getenv("TZ")) m_strOldTz = tz, m_bHadTz = true;
        setenv("TZ", "UTC0", 1);
        tzset();
        // The process id and test name keep the folders of different cases and parallel runs
        // apart; removing first clears anything an earlier crash left behind.
        m_Dir = fs::temp_directory_path() /
                ("belvox-handler-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        // Both data files use the prefix belvox inside the case's own folder.
        m_pFiles = std::make_unique<CDataFiles>((m_Dir / "belvox").string());
    }
    void TearDown() override {
        fs::remove_all(m_Dir);
        if (m_bHadTz)
            setenv("TZ", m_strOldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    void AddContact(const char* name, const char* number, const char* phrase, const char* time = "") {
        auto r = NewCallerRecord();
        SetRecordField(r->szName, name);
        SetRecordField(r->szPhoneNumber, number);
        SetRecordField(r->szSpeakText, phrase);
        SetRecordField(r->szCallTime, time);
        m_PhoneBook.push_back(std::move(r));
    }

    static std::unique_ptr<CallNotice> Notice(std::string_view caller) {
        auto n = std::make_unique<CallNotice>();
        std::memset(n.get(), 0, sizeof *n);
        // The copy stops one byte short of the field, so a zero from the memset always remains as
        // terminator.
        std::memcpy(n->szCaller, caller.data(), std::min(caller.size(), sizeof n->szCaller - 1));
        std::strcpy(n->szFromIP, "192.168.1.20");
        std::strcpy(n->szToIP, "192.168.1.5");
        n->nFromPort = 5060;
        n->nToPort = 5062;
        return n;
    }

    void Call(std::string_view caller) { Handle(Notice(caller)); }
    void Handle(std::unique_ptr<CallNotice> notice) {
        // The context refers to the fixture's tables, settings, fakes and files, so after the call
        // the case inspects the same objects the handler changed.
        IncomingCallContext context{m_PhoneBook, m_CallLog, m_Settings, m_Voice, m_Window, *m_pFiles};
        // A fixed clock: in struct tm, tm_year 108 and tm_mon 0 mean 2008 and January, and
        // 21:41:05 UTC gives the 09:41:05 PM in kTime.
        context.now = [] {
            struct tm t {};
            t.tm_year = 108;
            t.tm_mon = 0;
            t.tm_mday = 31;
            t.tm_hour = 21;
            t.tm_min = 41;
            t.tm_sec = 5;
            return timegm(&t);
        };
        OnIncomingCall(std::move(notice), context);
    }

    std::string PhoneBookFile() const { return ReadFile(m_pFiles->PhoneBookPath()); }
    std::string CallLogFile() const { return ReadFile(m_pFiles->CallLogPath()); }

    fs::path m_Dir;
    std::unique_ptr<CDataFiles> m_pFiles;
    CallerTable m_PhoneBook;
    CallerTable m_CallLog;
    Settings m_Settings;
    CFakeVoice m_Voice;
    CFakeWindow m_Window;
    std::string m_strOldTz;
    bool m_bHadTz = false;
};

TEST_F(IncomingCallTest, NullNoticeDoesNothing) {
    AddContact("Alice", "", "hi");
    // A null notice must leave no event, speech, log entry, stamp or file.
    Handle(nullptr);
    EXPECT_TRUE(m_Window.events.empty());
    EXPECT_TRUE(m_Voice.spoken.empty());
    EXPECT_TRUE(m_CallLog.empty());
    EXPECT_EQ(FieldText(m_PhoneBook[0]->szCallTime), "");
    EXPECT_EQ(PhoneBookFile(), "<missing>");
    EXPECT_EQ(CallLogFile(), "<missing>");
}

// One call through a small phone book, with the switches as given.
struct HandlerCase {
    const char* label;
    const char* caller;
    // speak and popup are copied into the m_bSpeak and m_bPopup switches.
    int speak;
    int popup;
    std::vector<std::string> spoken;
    const char* display;
    const char* logName;
    int stamped;  // index of the stamped contact, -1 for none
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HandlerCase& c, std::ostream* os) {
    *os << c.label;
}

// Fixture plus parameter, so each case gets a fresh folder, phone book and log.
class HandlerCaseTest : public IncomingCallTest, public testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerCaseTest, ShowsSaysStampsAndLogs) {
    const HandlerCase& c = GetParam();
    // Order matters: the first contact whose number occurs in the caller wins.
    AddContact("Mum", "7771212", "Mum is calling", "Mon Jan 01 2001 (01:01:01 AM) and some older remnant");
    AddContact("Mum's office", "5557771212", "the office");
    AddContact("Bob", "4242", "");
    m_Settings.m_bSpeak = c.speak;
    m_Settings.m_bPopup = c.popup;

    Call(c.caller);

    EXPECT_EQ(m_Voice.spoken, c.spoken);
    const std::vector<std::string> events =
        c.popup ? std::vector<std::string>{"popup", "status"} : std::vector<std::string>{"status"};
    EXPECT_EQ(m_Window.events, events);
    EXPECT_EQ(m_Window.status, std::string("Incoming Call From:\t") + c.display +
                                   "\nFrom IP:\t\t192.168.1.20:5060\nTo IP:\t\t\t192.168.1.5:5062\nTime of Call:\t\t" +
                                   kTime);
    // Each call adds exactly one log entry, with the caller as its number, the fixed time and an
    // empty phrase.
    ASSERT_EQ(m_CallLog.size(), 1u);
    EXPECT_EQ(FieldText(m_CallLog[0]->szName), c.logName);
    EXPECT_EQ(FieldText(m_CallLog[0]->szPhoneNumber), c.caller);
    EXPECT_EQ(FieldText(m_CallLog[0]->szCallTime), kTime);
    EXPECT_EQ(FieldText(m_CallLog[0]->szSpeakText), "");
    for (int i = 0; i < 3; ++i) {
        const auto& time = m_PhoneBook[static_cast<std::size_t>(i)]->szCallTime;
        if (i == c.stamped) {
            EXPECT_EQ(FieldText(time), kTime);
            // Cleared before the new text went in: no remnant behind it.
            EXPECT_EQ(std::string(time + std::strlen(kTime), sizeof time - std::strlen(kTime)),
                      std::string(sizeof time - std::strlen(kTime), '\0'));
        } else {
            // Contacts other than the stamped one must keep their old time.
            EXPECT_NE(FieldText(time), kTime) << i;
        }
    }
    // The phone book is written only when a contact was stamped.
    EXPECT_EQ(PhoneBookFile() != "<missing>", c.stamped >= 0);
    EXPECT_NE(CallLogFile(), "<missing>");
}

// Callers with no matching contact get the default sentence: ten plain digits are spaced out,
// while text with letters or a plus sign is said as given, and each expected string pins the
// handler's exact spacing.
INSTANTIATE_TEST_SUITE_P(
    Calls, HandlerCaseTest,
    testing::Values(
        HandlerCase{"digits", "5551234567", 1, 1, {"Incoming Call From 5 5 5 1 2 3 4 5 6 7 "}, "5551234567", "(none)", -1},
        HandlerCase{"letters", "office7", 1, 1, {"Incoming Call From office7"}, "office7", "(none)", -1},
        HandlerCase{"plus", "+15551234567", 1, 0, {"Incoming Call From +15551234567"}, "+15551234567", "(none)", -1},
        HandlerCase{"empty", "", 1, 1, {"Incoming Call From "}, "", "(none)", -1},
        HandlerCase{"thirteen", "4915551234567", 1, 1, {"Incoming Call From  9155512345  "}, "4915551234567",
                    "(none)", -1},
        // both Mum and Mum's office occur in this caller: Mum comes first
        HandlerCase{"first match", "5557771212", 1, 1, {"Mum is calling"}, "Mum (5557771212)", "Mum", 0},
        HandlerCase{"empty phrase", "004242", 1, 0, {""}, "Bob (004242)", "Bob", 2},
        HandlerCase{"speaking off", "5557771212", 0, 1, {}, "Mum (5557771212)", "Mum", 0},
        HandlerCase{"speaking off no match", "999", 0, 0, {}, "999", "(none)", -1}),
    [](const testing::TestParamInfo<HandlerCase>& info) {
        // Labels become test names, which allow only letters, digits and underscores, so "first
        // match" becomes first_match.
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(IncomingCallTest, EmptyNumberMatchesEveryCaller) {
    // An empty number counts as occurring in any caller, so this first contact wins and Mum,
    // though she matches too, is not stamped.
    AddContact("Anyone", "", "someone is calling");
    AddContact("Mum", "7771212", "Mum is calling");
    Call("5557771212");
    EXPECT_EQ(m_Voice.spoken, std::vector<std::string>{"someone is calling"});
    EXPECT_EQ(FieldText(m_CallLog[0]->szName), "Anyone");
    EXPECT_EQ(FieldText(m_PhoneBook[1]->szCallTime), "");
}

TEST_F(IncomingCallTest, FilesHoldTheExpectedBytes) {
    AddContact("Carol", "999", "", "old");
    AddContact("Mum", "7771212", "Mum is calling", "Mon Jan 01 2001 (01:01:01 AM) and some older remnant");
    Call("5557771212");

    // Only Mum is stamped: Carol keeps "old", and Mum's time field holds kTime with no remnant.
    EXPECT_EQ(PhoneBookFile(), FileBytes({Record("Carol", "", "999", "old"),
                                          Record("Mum", "Mum is calling", "7771212", kTime)}));
    EXPECT_EQ(CallLogFile(), FileBytes({Record("Mum", "", "5557771212", kTime)}));

    // A caller nobody knows is logged under "(none)"; the phone book file
    // keeps what the first call wrote.
    const std::string bookBefore = PhoneBookFile();
    // An unknown caller appends a "(none)" entry but does not rewrite the phone book.
    Call("office.desk7");
    EXPECT_EQ(PhoneBookFile(), bookBefore);
    EXPECT_EQ(CallLogFile(), FileBytes({Record("Mum", "", "5557771212", kTime),
                                        Record("(none)", "", "office.desk7", kTime)}));
}

TEST_F(IncomingCallTest, PhoneBookIsSavedBeforeTheCallIsLogged) {
    AddContact("Mum", "7771212", "Mum is calling");
    const std::string stampedBook = FileBytes({Record("Mum", "Mum is calling", "7771212", kTime)});
    std::vector<std::string> seen;
    auto look = [&](const char* when) {
        seen.push_back(std::string(when) + (PhoneBookFile() == stampedBook ? " book stamped" : " book old") +
                       (CallLogFile() == "<missing>" ? ", log old" : ", log written") +
                       (m_CallLog.empty() ? ", no entry" : ", entry"));
    };
    // The hooks take a snapshot of both files and the in-memory log at each window event and at
    // speech, recording the order in which the handler works.
    m_Window.onEvent = [&] { look(m_Window.events.back().c_str()); };
    m_Voice.onSpeak = [&] { look("speak"); };

    Call("5557771212");

    // The popup comes before the phone book is saved, the save comes before the status text and
    // the speech, and the log entry and log file appear only after speaking.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "popup book old, log old, no entry",
                        "status book stamped, log old, no entry",
                        "speak book stamped, log old, no entry",
                    }));
    EXPECT_EQ(CallLogFile(), FileBytes({Record("Mum", "", "5557771212", kTime)}));
}

TEST_F(IncomingCallTest, TheThousandAndFirstCallKeepsExactlyAThousand) {
    // Fills the log to 1000 entries numbered old0 to old999.
    for (int i = 0; i < 1000; ++i) {
        auto r = NewCallerRecord();
        SetRecordField(r->szName, "(none)");
        SetRecordField(r->szPhoneNumber, "old" + std::to_string(i));
        m_CallLog.push_back(std::move(r));
    }
    m_Settings.m_bSpeak = 0;
    Call("newest");

    // The oldest entry, old0, is dropped, so the log stays at 1000 with the new call last.
    ASSERT_EQ(m_CallLog.size(), 1000u);
    EXPECT_EQ(FieldText(m_CallLog.front()->szPhoneNumber), "old1");
    EXPECT_EQ(FieldText(m_CallLog.back()->szPhoneNumber), "newest");
    const std::string file = CallLogFile();
    // 8 header bytes plus 1000 records of 645 bytes each.
    ASSERT_EQ(file.size(), 8u + 645u * 1000u);
    EXPECT_EQ(file.substr(4, 4), std::string("\xE8\x03\x00\x00", 4));  // count 1000
    // Offset 520 skips the 260-byte name and the 260-byte phrase and lands on the first record's
    // number; a further 645 * 999 bytes reach the last record.
    EXPECT_EQ(std::string(file.c_str() + 8 + 520), "old1");
    EXPECT_EQ(std::string(file.c_str() + 8 + 645 * 999 + 520), "newest");
}

TEST_F(IncomingCallTest, LongCallerIsCutForTheLogOnlyOnACharacterBoundary) {
    // 23 letters and a two-byte character: 25 bytes, one too many.
    const std::string caller = std::string(23, 'a') + "\xC3\xA9" + "7771212";
    AddContact("Mum", "7771212", "Mum is calling");
    Call(caller);
    // The lookup and the panel use the whole text; the log keeps 23 bytes.
    EXPECT_EQ(m_Voice.spoken, std::vector<std::string>{"Mum is calling"});
    EXPECT_NE(m_Window.status.find("Mum (" + caller + ")"), std::string::npos);
    // The number field keeps at most 24 bytes plus a terminator; 23 letters plus the two-byte
    // character would need 25, so the character is dropped whole rather than split.
    EXPECT_EQ(FieldText(m_CallLog[0]->szPhoneNumber), std::string(23, 'a'));
    // All 25 bytes are read, so the two bytes after the letters must be zero, not half of the
    // character.
    EXPECT_EQ(std::string(m_CallLog[0]->szPhoneNumber, 25), std::string(23, 'a') + std::string(2, '\0'));

    // A 99-character caller with a long contact name: display text whole.
    m_PhoneBook.clear();
    // A 259-byte name fills the 260-byte field; its number 7 occurs in the caller below.
    AddContact(std::string(259, 'N').c_str(), "7", "");
    const std::string longCaller = std::string(98, '5') + "7";
    Call(longCaller);
    EXPECT_NE(m_Window.status.find(std::string(259, 'N') + " (" + longCaller + ")\n"), std::string::npos);
    // The 99-byte caller is cut to 24 bytes in the log, here 24 fives.
    EXPECT_EQ(FieldText(m_CallLog[1]->szPhoneNumber), std::string(24, '5'));
}

TEST_F(IncomingCallTest, TheSameCallTwiceIsHandledTwice) {
    // With no contacts both calls fall to "(none)", and a repeat is handled again, not skipped.
    Call("5557771212");
    Call("5557771212");
    EXPECT_EQ(m_Voice.spoken.size(), 2u);
    EXPECT_EQ(m_CallLog.size(), 2u);
    EXPECT_EQ(CallLogFile(), FileBytes({Record("(none)", "", "5557771212", kTime),
                                        Record("(none)", "", "5557771212", kTime)}));
}

TEST(OnSpeakTextTest, SpokenWhateverTheSwitchNullIgnored) {
    CFakeVoice voice;
    // A null text pointer speaks nothing.
    OnSpeakText(nullptr, voice);
    EXPECT_TRUE(voice.spoken.empty());
    const std::string text = "Mum is calling";
    // Non-null text is spoken once as given; no settings are passed, so no switch can stop it.
    OnSpeakText(&text, voice);
    EXPECT_EQ(voice.spoken, std::vector<std::string>{"Mum is calling"});
}

}  // namespace
