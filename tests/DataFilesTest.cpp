// Data file names, the exact bytes of the record and settings files, and the
// load rules for short, foreign and damaged files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "RecordsTestSupport.h"
#include "records/DataFiles.h"

using namespace records_test;

namespace {

// The header is the tag 1000 in little-endian order, followed by the record count as a signed
// 32-bit value.
std::string Header(std::int32_t count) {
    return Le32(1000) + Le32(count);
}

// The table and the bytes built by TwoContactsBytes describe the same two records, so a save of
// one must give the other.
CallerTable TwoContacts() {
    CallerTable t;
    t.push_back(MakeRecord("Anna", "Anna is calling", "5551234", "Thu Jan 31 2008 (09:41:05 PM)"));
    t.push_back(MakeRecord("Bob", "", "600", ""));
    return t;
}

std::string TwoContactsBytes() {
    return Header(2) +
           RawRecord("Anna", "Anna is calling", "5551234", "Thu Jan 31 2008 (09:41:05 PM)") +
           RawRecord("Bob", "", "600", "");
}

// A table that shows whether a load touched it.
CallerTable Sentinel() {
    CallerTable t;
    t.push_back(MakeRecord("kept", "", "1", ""));
    return t;
}

// Passes only when a failed load neither cleared the table nor added to it.
void ExpectSentinel(const CallerTable& t, const std::string& what) {
    ASSERT_EQ(t.size(), 1u) << what;
    EXPECT_EQ(FieldText(t[0]->szName), "kept") << what;
}

}  // namespace

TEST(DataFilePath, Table) {
    struct Case {
        const char* exe;
        const char* suffix;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // Windows-style paths keep their familiar results.
        {"C:\\Tools\\announcer.exe", ".PhoneBook", "C:\\Tools\\announcer.PhoneBook"},
        {"C:\\Tools\\announcer.exe", ".CallLog", "C:\\Tools\\announcer.CallLog"},
        {"C:\\Tools\\announcer.exe", ".cfg", "C:\\Tools\\announcer.cfg"},
        {"C:\\My.Tools\\announcer", ".cfg", "C:\\My.Tools\\announcer.cfg"},
        {"C:\\Tools\\ann.v2.exe", ".cfg", "C:\\Tools\\ann.v2.cfg"},
        // Linux programs have no extension: the files go beside the program.
        {"/opt/belvox/belvox", ".PhoneBook", "/opt/belvox/belvox.PhoneBook"},
        {"/home/u/.local/bin/belvox", ".CallLog", "/home/u/.local/bin/belvox.CallLog"},
        {"/home/u/my.tools/belvox", ".cfg", "/home/u/my.tools/belvox.cfg"},
        {"/opt/belvox/belvox.bin", ".cfg", "/opt/belvox/belvox.cfg"},
        // A leading dot marks a hidden name, not an extension.
        {"/home/u/.belvox", ".cfg", "/home/u/.belvox.cfg"},
        // Mixed separators: the last of either kind ends the folder.
        {"C:\\a.b/c", ".cfg", "C:\\a.b/c.cfg"},
        {"/a.b\\c", ".cfg", "/a.b\\c.cfg"},
        {"belvox", ".cfg", "belvox.cfg"},
        {"belvox.exe", ".cfg", "belvox.cfg"},
        {"/opt/belvox/belvox", "", "/opt/belvox/belvox"},
        {"", ".cfg", ".cfg"},
    };
    for (const auto& c : cases) EXPECT_EQ(DataFilePath(c.exe, c.suffix), c.expected) << c.exe;
}

TEST(DataFilePath, RunningExecutable) {
    // The path must be absolute and name an existing file. The one-argument DataFilePath and
    // ForExecutable must both build on it.
    const std::string exe = RunningExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.front(), '/');
    struct stat st {};
    ASSERT_EQ(::stat(exe.c_str(), &st), 0) << exe;
    EXPECT_EQ(DataFilePath(".CallLog"), DataFilePath(exe, ".CallLog"));
    EXPECT_EQ(CDataFiles::ForExecutable().PhoneBookPath(), DataFilePath(exe, ".PhoneBook"));
}

TEST(DataFilePath, ProgramReplacedWhileRunning) {
    // An upgrade replaces the program file while a copy runs; the kernel then
    // names the running copy "... (deleted)". Its data files still belong
    // beside the program's path.
    CTempDir dir;
    const std::string exe = dir / "belvox";
    // The probe program is expected to print its call log path. It runs here as a copy whose file
    // is then replaced on disk.
    std::filesystem::copy_file(BELVOX_EXE_PROBE, exe);
    // The open descriptor keeps the first copy runnable after its name is taken by the new file;
    // fexecve runs it from this descriptor.
    int fd = ::open(exe.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::filesystem::copy_file(BELVOX_EXE_PROBE, dir / "new");
    std::filesystem::rename(dir / "new", exe);  // the opened file is now deleted

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], 1);
        char name[] = "belvox";
        char* args[] = {name, nullptr};
        ::fexecve(fd, args, environ);
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(fd);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The path must be the program's path without the kernel's "(deleted)" mark.
    EXPECT_EQ(text, exe + ".CallLog\n");
}

TEST(RecordFileBytes, SavedFilesEqualHandMadeBytes) {
    CTempDir dir;
    const std::string path = dir / "b.PhoneBook";

    // An empty table saves only the 8-byte header with a count of zero.
    ASSERT_TRUE(SaveRecordFile(path, CallerTable{}));
    EXPECT_EQ(ReadBytes(path), std::string("\xE8\x03\x00\x00\x00\x00\x00\x00", 8));

    CallerTable one;
    one.push_back(MakeRecord("Anna", "", "5551234", ""));
    ASSERT_TRUE(SaveRecordFile(path, one));
    const std::string bytes = ReadBytes(path);
    // One record is 645 bytes, so 8 + 645 = 653.
    ASSERT_EQ(bytes.size(), 653u);
    EXPECT_EQ(bytes, Header(1) + RawRecord("Anna", "", "5551234", ""));

    ASSERT_TRUE(SaveRecordFile(path, TwoContacts()));
    EXPECT_EQ(ReadBytes(path), TwoContactsBytes());
}

TEST(RecordFileBytes, RemnantsBehindTheTerminatorAreSavedAsTheyAre) {
    // The record is written raw: bytes behind a field's NUL are part of it.
    auto r = NewCallerRecord();
    // SetRecordField zero-fills behind its text. After "Al", byte 2 is NUL, and the memcpy then
    // puts "xander" from byte 3 onward.
    SetRecordField(r->szName, "Alexander");
    SetRecordField(r->szName, "Al");
    std::memcpy(r->szName + 3, "xander", 6);
    CallerTable t;
    t.push_back(std::move(r));
    const std::string bytes = RecordFileBytes(t);
    // The name is the first field and starts right after the 8-byte header, so these 9 bytes are
    // "Al", its NUL and the remnant.
    EXPECT_EQ(bytes.substr(8, 9), std::string("Al\0xander", 9));
}

TEST(RecordFileBytes, HandMadeFilesLoad) {
    CTempDir dir;
    const std::string path = dir / "b.CallLog";

    // Exactly 653 bytes with count 1: one record.
    WriteBytes(path, Header(1) + RawRecord("Anna", "hi", "5551234", "now"));
    CallerTable t = Sentinel();
    // The load replaces the sentinel rather than appending to it, so exactly one record remains.
    EXPECT_TRUE(LoadRecordFile(path, t));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(FieldText(t[0]->szName), "Anna");
    EXPECT_EQ(FieldText(t[0]->szSpeakText), "hi");
    EXPECT_EQ(FieldText(t[0]->szPhoneNumber), "5551234");
    EXPECT_EQ(FieldText(t[0]->szCallTime), "now");

    WriteBytes(path, TwoContactsBytes());
    EXPECT_TRUE(LoadRecordFile(path, t));
    // Loading and then rebuilding the bytes reproduces the file exactly.
    EXPECT_EQ(RecordFileBytes(t), TwoContactsBytes());
}

TEST(RecordFileBytes, IgnoredFilesKeepTableAndFile) {
    CTempDir dir;
    const std::string path = dir / "b.CallLog";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string rec = RawRecord("x", "", "1", "");
    // Every file here is rejected. This includes a well-formed header with no records, a file one
    // byte short of header plus record, and a tag that is not 1000 in little-endian order.
    const std::vector<Case> cases = {
        {"empty 8-byte file", Header(0)},
        {"empty file", ""},
        {"one byte short of a record", (Header(1) + rec).substr(0, 652)},
        {"wrong tag", Le32(1001) + Le32(1) + rec},
        {"tag big-endian", std::string("\x00\x00\x03\xE8", 4) + Le32(1) + rec},
    };
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        CallerTable t = Sentinel();
        EXPECT_FALSE(LoadRecordFile(path, t)) << c.what;
        ExpectSentinel(t, c.what);
        // A rejected file is neither removed nor rewritten.
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.what << ": the file must stay";
    }
    CallerTable t = Sentinel();
    EXPECT_FALSE(LoadRecordFile(dir / "missing.CallLog", t));
    ExpectSentinel(t, "missing file");
    // A folder given as the path fails like a missing file and also leaves the table alone.
    EXPECT_FALSE(LoadRecordFile(dir.Path(), t));
    ExpectSentinel(t, "a folder");
}

TEST(RecordFileBytes, CountsThatDisagreeWithTheFile) {
    const std::string a = RawRecord("a", "", "1", "");
    const std::string b = RawRecord("b", "", "2", "");
    const std::string c = RawRecord("c", "", "3", "");
    struct Case {
        const char* what;
        std::string bytes;
        std::string names;  // names loaded, in order
    };
    // Records read are the smaller of the count and the whole records present, and none for a
    // count of zero or below. Each case starts from the sentinel, and "kept" never shows in the
    // names, so these loads empty the table even when they read nothing.
    const std::vector<Case> cases = {
        {"negative count reads none", Header(-1) + a + b, ""},
        {"most negative count", Header(INT32_MIN) + a, ""},
        {"zero count with records", Header(0) + a + b, ""},
        {"count larger than the records", Header(3) + a + b, "ab"},
        {"huge count", Header(INT32_MAX) + a + b, "ab"},
        {"partial last record left out", Header(3) + a + b + c.substr(0, 644), "ab"},
        {"count smaller than the records", Header(1) + a + b + c, "a"},
        {"trailing bytes ignored", Header(2) + a + b + "junk", "ab"},
    };
    for (const auto& k : cases) {
        CallerTable t = Sentinel();
        LoadRecordBytes(k.bytes, t);
        std::string names;
        for (const auto& r : t) names += std::string(FieldText(r->szName));
        EXPECT_EQ(names, k.names) << k.what;
        // A huge count must not reserve room for it.
        EXPECT_LE(t.capacity(), 3u) << k.what;
    }
}

TEST(RecordFileBytes, FieldsWithoutTerminatorEndAtTheirLastByte) {
    // 645 bytes with no NUL at all fill all four fields: 260 + 260 + 25 + 100.
    std::string rec(645, 'A');  // no NUL anywhere
    CallerTable t;
    ASSERT_TRUE(LoadRecordBytes(Header(1) + rec, t));
    ASSERT_EQ(t.size(), 1u);
    const CallerRecord& r = *t[0];
    EXPECT_EQ(FieldText(r.szName), std::string(259, 'A'));
    EXPECT_EQ(FieldText(r.szSpeakText), std::string(259, 'A'));
    EXPECT_EQ(FieldText(r.szPhoneNumber), std::string(24, 'A'));
    EXPECT_EQ(FieldText(r.szCallTime), std::string(99, 'A'));
    // strlen stopping at 259 shows a NUL was placed in the name's last byte on load.
    EXPECT_EQ(std::strlen(r.szName), 259u);  // C string readers stop in the field

    // Fields that do end inside their width are taken unchanged, remnants too.
    std::string ok = RawRecord("Al", "", "1", "");
    // Byte 3 is a remnant behind the NUL after "Al". Byte 259 is the name field's last byte.
    ok[3] = 'x';
    ok[259] = 'z';
    CallerTable u;
    ASSERT_TRUE(LoadRecordBytes(Header(1) + ok, u));
    // The name already has a NUL at byte 2, so the 'z' in its last byte survives. A terminator is
    // forced only into a field that has none. The record's memory matches the file layout byte for
    // byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(u[0].get()), 645), ok);
}

TEST(RecordFileBytes, ReadErrorKeepsRecordsReadBeforeIt) {
    const std::string bytes = TwoContactsBytes() + RawRecord("c", "", "3", "");
    // Patch the count to 3 and fail the read after the second record plus a bit.
    std::string file = Header(3) + bytes.substr(8);
    // The first value fails 100 bytes into the third record; the second fails exactly at its
    // start. Both must keep the first two records and report failure.
    for (std::size_t failAt : {std::size_t{8 + 645 * 2 + 100}, std::size_t{8 + 645 * 2}}) {
        std::size_t pos = 0;
        DataReader reader = [&](char* buf, std::size_t size) -> long {
            if (pos >= failAt) {
                errno = EIO;
                return -1;
            }
            // Deliver in small pieces so short reads are exercised too.
            std::size_t n = std::min({size, failAt - pos, std::size_t{97}});
            std::memcpy(buf, file.data() + pos, n);
            pos += n;
            return static_cast<long>(n);
        };
        CallerTable t = Sentinel();
        EXPECT_FALSE(LoadRecords(static_cast<std::int64_t>(file.size()), reader, t));
        ASSERT_EQ(t.size(), 2u) << failAt;
        EXPECT_EQ(FieldText(t[0]->szName), "Anna");
        EXPECT_EQ(FieldText(t[1]->szName), "Bob");
    }
}

TEST(RecordFileBytes, InterruptedReadsAreRetried) {
    const std::string file = TwoContactsBytes();
    std::size_t pos = 0;
    bool interrupt = true;
    // Every other call fails with EINTR and the calls between deliver up to 300 bytes. The load
    // must retry these failures rather than give up.
    DataReader reader = [&](char* buf, std::size_t size) -> long {
        interrupt = !interrupt;
        if (!interrupt) {
            errno = EINTR;
            return -1;
        }
        std::size_t n = std::min({size, file.size() - pos, std::size_t{300}});
        std::memcpy(buf, file.data() + pos, n);
        pos += n;
        return static_cast<long>(n);
    };
    CallerTable t;
    EXPECT_TRUE(LoadRecords(static_cast<std::int64_t>(file.size()), reader, t));
    EXPECT_EQ(RecordFileBytes(t), file);
}

TEST(SettingsFileBytes, SavedFilesEqualHandMadeBytes) {
    CTempDir dir;
    const std::string path = dir / "b.cfg";
    ASSERT_TRUE(SaveSettingsFile(path, Settings{0, 1, 2}));
    // A settings file is 16 bytes: the tag, then speech, pop-up and interface, each a
    // little-endian 32-bit value in that order.
    EXPECT_EQ(ReadBytes(path), std::string("\xE8\x03\x00\x00"
                                           "\x00\x00\x00\x00"
                                           "\x01\x00\x00\x00"
                                           "\x02\x00\x00\x00",
                                           16));
    ASSERT_TRUE(SaveSettingsFile(path, Settings{1, 0, -1}));
    EXPECT_EQ(ReadBytes(path), Le32(1000) + Le32(1) + Le32(0) + Le32(-1));
}

TEST(SettingsFileBytes, DefaultsAreBothSwitchesOnAndNoInterface) {
    Settings s;
    EXPECT_NE(s.m_bSpeak, 0);
    EXPECT_NE(s.m_bPopup, 0);
    EXPECT_EQ(s.m_nInterface, -1);
}

TEST(SettingsFileBytes, HandMadeFilesLoad) {
    CTempDir dir;
    const std::string path = dir / "b.cfg";
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        Settings expected;
    };
    // These values match no case's result, so any change by a failed load shows.
    const Settings untouched{7, 8, 9};
    const std::string good = Le32(1000) + Le32(2) + Le32(0) + Le32(2);
    // A file loads only at exactly 16 bytes with the tag 1000. Switch values are kept as stored,
    // so 2 stays 2.
    const std::vector<Case> cases = {
        {"16 bytes, switch value 2 counts as on", good, true, {2, 0, 2}},
        {"speech off, pop-up on, no interface",
         Le32(1000) + Le32(0) + Le32(1) + Le32(-1),
         true,
         {0, 1, -1}},
        {"15 bytes", good.substr(0, 15), false, untouched},
        {"17 bytes", good + "x", false, untouched},
        {"empty", "", false, untouched},
        {"wrong tag", Le32(999) + Le32(0) + Le32(0) + Le32(0), false, untouched},
    };
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        Settings s = untouched;
        EXPECT_EQ(LoadSettingsFile(path, s), c.loads) << c.what;
        EXPECT_EQ(s.m_bSpeak, c.expected.m_bSpeak) << c.what;
        EXPECT_EQ(s.m_bPopup, c.expected.m_bPopup) << c.what;
        EXPECT_EQ(s.m_nInterface, c.expected.m_nInterface) << c.what;
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.what << ": the file must stay";
    }
    Settings s = untouched;
    EXPECT_FALSE(LoadSettingsFile(dir / "none.cfg", s));
    EXPECT_EQ(s.m_bSpeak, 7);

    // An ignored file is overwritten with 16 bytes by the next save.
    WriteBytes(path, good + "x");
    ASSERT_TRUE(SaveSettingsFile(path, Settings{1, 1, -1}));
    EXPECT_EQ(ReadBytes(path).size(), 16u);
}

TEST(SettingsFileBytes, ReadErrorKeepsValuesReadBeforeIt) {
    const std::string file = Le32(1000) + Le32(0) + Le32(0) + Le32(5);
    std::size_t pos = 0;
    // Only the tag and the speech switch arrive before the error.
    DataReader reader = [&](char* buf, std::size_t size) -> long {
        if (pos >= 8) {
            errno = EIO;
            return -1;
        }
        std::size_t n = std::min(size, 8 - pos);
        std::memcpy(buf, file.data() + pos, n);
        pos += n;
        return static_cast<long>(n);
    };
    Settings s{1, 1, -1};
    // Speech takes the value read, while pop-up and interface keep their old values. Values are
    // stored as they are read, not all at once at the end.
    EXPECT_FALSE(LoadSettingsData(16, reader, s));
    EXPECT_EQ(s.m_bSpeak, 0);
    EXPECT_EQ(s.m_bPopup, 1);
    EXPECT_EQ(s.m_nInterface, -1);
}

TEST(DataFiles, MembersUseThePrefixAndRoundTrip) {
    CTempDir dir;
    // The members append .PhoneBook, .CallLog and .cfg to the prefix given.
    CDataFiles files(dir / "belvox");
    EXPECT_EQ(files.PhoneBookPath(), dir / "belvox.PhoneBook");
    EXPECT_EQ(files.CallLogPath(), dir / "belvox.CallLog");
    EXPECT_EQ(files.SettingsPath(), dir / "belvox.cfg");

    CallerTable log;
    // A thousand entries reach the call log limit exactly, so none is dropped.
    for (int i = 0; i < 1000; ++i)
        AppendCallLogEntry(log, MakeRecord("(none)", "", std::to_string(i), "t"));
    ASSERT_TRUE(files.SaveCallLog(log));
    ASSERT_TRUE(files.SavePhoneBook(TwoContacts()));
    ASSERT_TRUE(files.SaveSettings(Settings{0, 2, 3}));
    // 8 + 645 × 1000 = 645008 bytes.
    EXPECT_EQ(ReadBytes(files.CallLogPath()).size(), 8u + 645u * 1000u);

    CallerTable log2, book2;
    Settings s;
    ASSERT_TRUE(files.LoadCallLog(log2));
    ASSERT_TRUE(files.LoadPhoneBook(book2));
    ASSERT_TRUE(files.LoadSettings(s));
    EXPECT_EQ(RecordFileBytes(log2), RecordFileBytes(log));
    EXPECT_EQ(RecordFileBytes(book2), TwoContactsBytes());
    EXPECT_EQ(s.m_bSpeak, 0);
    EXPECT_EQ(s.m_bPopup, 2);
    EXPECT_EQ(s.m_nInterface, 3);
}

TEST(DataFiles, SaveLeavesNoTemporaryFileAndNewFilesArePrivate) {
    // The mode must not depend on the umask: a loose one must not open the
    // file to others, a strict one must not make it read-only for the next save.
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        CTempDir dir;
        const std::string path = dir / "b.PhoneBook";
        const mode_t oldMask = ::umask(mask);
        const bool savedBook = SaveRecordFile(path, TwoContacts());
        const bool savedCfg = SaveSettingsFile(dir / "b.cfg", Settings{});
        ::umask(oldMask);
        ASSERT_TRUE(savedBook && savedCfg) << "umask " << mask;
        for (const auto& p : {path, dir / "b.cfg"}) {
            struct stat st {};
            ASSERT_EQ(::stat(p.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << p << " umask " << mask;
        }
        // A successful save leaves no temporary file in the folder.
        EXPECT_TRUE(OtherEntries(dir.Path(), {"b.PhoneBook", "b.cfg"}).empty());
    }
}

TEST(DataFiles, ReplacingKeepsTheOldFilesPermissions) {
    CTempDir dir;
    const std::string path = dir / "b.PhoneBook";
    WriteBytes(path, "old");
    // A file that already exists keeps its mode when a save replaces its contents.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(SaveRecordFile(path, TwoContacts()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadBytes(path), TwoContactsBytes());
}

TEST(DataFiles, SaveThroughASymbolicLinkUpdatesItsTarget) {
    CTempDir dir;
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0700), 0);
    WriteBytes(dir / "real/b.PhoneBook", "old");
    ASSERT_EQ(::symlink("real/b.PhoneBook", (dir / "b.PhoneBook").c_str()), 0);
    ASSERT_TRUE(SaveRecordFile(dir / "b.PhoneBook", TwoContacts()));
    struct stat st {};
    // lstat shows the link itself is still a link and was not replaced by a regular file.
    ASSERT_EQ(::lstat((dir / "b.PhoneBook").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(dir / "real/b.PhoneBook"), TwoContactsBytes());
    // Nothing else is left in the target's folder after the save.
    EXPECT_TRUE(OtherEntries(dir / "real", {"b.PhoneBook"}).empty());
}

TEST(DataFiles, SaveIntoAMissingFolderFails) {
    CTempDir dir;
    // Missing folders are not created, so both saves must fail.
    EXPECT_FALSE(SaveRecordFile(dir / "no/such/b.PhoneBook", TwoContacts()));
    EXPECT_FALSE(SaveSettingsFile(dir / "no/b.cfg", Settings{}));
}
