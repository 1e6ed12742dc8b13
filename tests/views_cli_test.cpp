// belvox-cli calls / contacts --sort: the list's order after header clicks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "CliTestSupport.h"
#include "RecordsTestSupport.h"
#include "views/RecordOrder.h"

using namespace cli_test;
using namespace records_test;

namespace {

// The first field of every output line.
std::string FirstFields(const std::string& out) {
    std::string names;
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t end = out.find('\n', pos);
        std::string line = out.substr(pos, end - pos);
        // Each line's text up to its first tab, or the whole line when it has no tab, is added
        // with a trailing comma. For example "a\tx\nb\n" gives "a,b,".
        names += line.substr(0, line.find('\t')) + ",";
        // Without a final newline the last line runs to the end of the output. A trailing newline
        // ends the loop without adding an empty entry.
        pos = end == std::string::npos ? out.size() : end + 1;
    }
    return names;
}

class SortCli : public ::testing::Test {
protected:
    // The same five records are saved as both the call log and the phone book under the base path
    // dir/x. B and b tie on time, and a and c tie on number, which exposes the order of ties.
    void SetUp() override {
        CallerTable log;
        // Oldest first, as the file keeps them.
        log.push_back(MakeRecord("a", "", "5557771212", "Thu Jan 31 2008 (09:41:05 PM)"));
        log.push_back(MakeRecord("b", "", "999", "Fri Feb 01 2008 (12:05:00 AM)"));
        log.push_back(MakeRecord("c", "", "5557771212", "Fri Feb 01 2008 (12:05:00 PM)"));
        log.push_back(MakeRecord("d", "", "(555) 1", ""));
        log.push_back(MakeRecord("B", "", "0999", "Fri Feb 01 2008 (12:05:00 AM)"));
        ASSERT_TRUE(SaveRecordFile(dir / "x.CallLog", log));
        ASSERT_TRUE(SaveRecordFile(dir / "x.PhoneBook", log));
    }
    std::string Names(const std::string& args) {
        // The data path is wrapped in single quotes inside the command string.
        Result r = RunCli(kCli + " " + args + " --data '" + (dir / "x") + "'");
        EXPECT_EQ(r.status, 0) << args;
        return FirstFields(r.out);
    }
    CTempDir dir;
};

TEST_F(SortCli, OrdersLikeTheListAfterOneOrTwoClicks) {
    EXPECT_EQ(Names("calls"), "a,b,c,d,B,");  // file order without --sort
    // Equal rows keep the opening order, the table reversed (B before b).
    EXPECT_EQ(Names("calls --sort name"), "a,B,b,c,d,");
    EXPECT_EQ(Names("calls --sort name:desc"), "d,c,B,b,a,");
    EXPECT_EQ(Names("contacts --sort number"), "d,B,b,c,a,");  // ten digits compare exactly
    // Descending does not simply reverse the ascending list. Ties stay in opening order, so c
    // precedes a and B precedes b in both directions.
    EXPECT_EQ(Names("contacts -s number:desc"), "c,a,B,b,d,");
    EXPECT_EQ(Names("calls --sort time"), "d,a,B,b,c,");  // 12:05 AM before 12:05 PM
    EXPECT_EQ(Names("calls --sort time:desc"), "c,B,b,a,d,");
    EXPECT_EQ(Names("calls --sort time:asc"), Names("calls --sort time"));
}

TEST_F(SortCli, RefusesUnknownColumns) {
    // Each bad form must end with exit status 2: a misspelt column, an unknown direction, a
    // missing value, an empty value, and a capitalised column name.
    for (const char* bad : {"--sort nme", "--sort name:up", "--sort", "--sort ''", "-s Name"})
        EXPECT_EQ(RunCli(kCli + " calls " + bad + " --data '" + (dir / "x") + "'").status, 2)
            << bad;
}

TEST(RecordOrder, ParseSortOption) {
    // The outputs start as -1 and true, so the first call shows that a bare column name sets
    // ascending.
    int column = -1;
    bool desc = true;
    EXPECT_TRUE(ParseSortOption("name", column, desc));
    EXPECT_EQ(column, kColumnName);
    EXPECT_FALSE(desc);
    EXPECT_TRUE(ParseSortOption("time:desc", column, desc));
    EXPECT_EQ(column, kColumnTime);
    EXPECT_TRUE(desc);
    EXPECT_TRUE(ParseSortOption("number:asc", column, desc));
    EXPECT_EQ(column, kColumnNumber);
    EXPECT_FALSE(desc);
    EXPECT_FALSE(ParseSortOption("number:", column, desc));
    EXPECT_FALSE(ParseSortOption(":desc", column, desc));
    EXPECT_FALSE(ParseSortOption("numbers", column, desc));
}

TEST(RecordOrder, CellsShowNoneForAnEmptyTime) {
    auto r = MakeRecord("n", "s", "1", "");
    EXPECT_EQ(RecordCellText(*r, kColumnName), "n");
    EXPECT_EQ(RecordCellText(*r, kColumnNumber), "1");
    EXPECT_EQ(RecordCellText(*r, kColumnTime), "none");
    SetRecordField(r->szCallTime, "Fri Feb 01 2008 (12:05:00 AM)");
    EXPECT_EQ(RecordCellText(*r, kColumnTime), "Fri Feb 01 2008 (12:05:00 AM)");
}

}  // namespace
