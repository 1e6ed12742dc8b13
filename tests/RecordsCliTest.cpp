// belvox-cli calls / contacts, run as the user runs them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "RecordsTestSupport.h"

using namespace records_test;

namespace {

const std::string kCli = BELVOX_CLI;

struct Result {
    int status = -1;
    std::string out;
};

// Runs a shell command line with stderr discarded.
Result RunCli(const std::string& command) {
    Result r;
    std::FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace

TEST(RecordsCli, PrintsFourEscapedFieldsPerRecordInFileOrder) {
    CTempDir dir;
    CallerTable log;
    log.push_back(MakeRecord("(none)", "", "5551234", "Thu Jan 31 2008 (09:41:05 PM)"));
    log.push_back(MakeRecord("Tab\tName", "say\nthis", "back\\slash", "caf\xC3\xA9"));
    ASSERT_TRUE(SaveRecordFile(dir / "x.CallLog", log));
    CallerTable book;
    book.push_back(MakeRecord("Anna", "Anna calls", "555", ""));
    ASSERT_TRUE(SaveRecordFile(dir / "x.PhoneBook", book));

    Result calls = RunCli(kCli + " calls --data " + Quote(dir / "x"));
    EXPECT_EQ(calls.status, 0);
    EXPECT_EQ(calls.out,
              "(none)\t\t5551234\tThu Jan 31 2008 (09:41:05 PM)\n"
              "Tab\\tName\tsay\\nthis\tback\\\\slash\tcaf\xC3\xA9\n");

    Result contacts = RunCli(kCli + " contacts -d " + Quote(dir / "x"));
    EXPECT_EQ(contacts.status, 0);
    EXPECT_EQ(contacts.out, "Anna\tAnna calls\t555\t\n");
}

TEST(RecordsCli, UsesTheLoadRules) {
    CTempDir dir;
    // A wrong tag is ignored; a missing file is an empty table.
    WriteBytes(dir / "x.CallLog", Le32(7) + Le32(1) + RawRecord("a", "", "1", ""));
    Result r = RunCli(kCli + " calls --data " + Quote(dir / "x"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    r = RunCli(kCli + " contacts --data " + Quote(dir / "missing"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // A count beyond the records prints the complete ones.
    WriteBytes(dir / "x.CallLog", Le32(1000) + Le32(5) + RawRecord("a", "", "1", "") + "partial");
    r = RunCli(kCli + " calls --data " + Quote(dir / "x"));
    EXPECT_EQ(r.out, "a\t\t1\t\n");
}

TEST(RecordsCli, DefaultFilesAreThoseOfTheDesktopProgramBesideIt) {
    CTempDir dir;
    std::filesystem::copy_file(kCli, dir / "belvox-cli");
    CallerTable log;
    log.push_back(MakeRecord("(none)", "", "42", "t"));
    ASSERT_TRUE(SaveRecordFile(dir / "belvox.CallLog", log));
    Result r = RunCli(Quote(dir / "belvox-cli") + " calls");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "(none)\t\t42\tt\n");
}

TEST(RecordsCli, RejectsUnknownOptionsAndArguments) {
    EXPECT_EQ(RunCli(kCli + " calls --bogus").status, 2);
    EXPECT_EQ(RunCli(kCli + " contacts stray").status, 2);
    EXPECT_EQ(RunCli(kCli + " calls --data").status, 2);
    Result help = RunCli(kCli + " calls --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--data PREFIX"), std::string::npos);
}
