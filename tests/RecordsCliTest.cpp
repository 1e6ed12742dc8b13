// belvox-cli calls / contacts, run as the user runs them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "CliTestSupport.h"
#include "RecordsTestSupport.h"

using namespace cli_test;
using namespace records_test;

// Each call-log line joins name, phrase, number and time with tabs. A tab, newline or backslash
// inside a field is printed as \t, \n or \\, an empty field leaves two tabs side by side, and the
// two-byte character is printed unchanged.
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

    // The short -d works like --data, and the contact's empty time still ends the line with a tab.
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
    // A copy of the binary in the temp folder looks for belvox.CallLog beside itself when --data
    // is absent.
    std::filesystem::copy_file(kCli, dir / "belvox-cli");
    CallerTable log;
    log.push_back(MakeRecord("(none)", "", "42", "t"));
    ASSERT_TRUE(SaveRecordFile(dir / "belvox.CallLog", log));
    Result r = RunCli(Quote(dir / "belvox-cli") + " calls");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "(none)\t\t42\tt\n");
}

TEST(RecordsCli, RejectsUnknownOptionsAndArguments) {
    // Usage mistakes (an unknown option, a stray argument, --data without a value) all exit with
    // 2, while --help exits 0 and lists the options.
    EXPECT_EQ(RunCli(kCli + " calls --bogus").status, 2);
    EXPECT_EQ(RunCli(kCli + " contacts stray").status, 2);
    EXPECT_EQ(RunCli(kCli + " calls --data").status, 2);
    Result help = RunCli(kCli + " calls --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--data PREFIX"), std::string::npos);
}
