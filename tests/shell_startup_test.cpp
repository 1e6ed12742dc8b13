// Start-minimised rule, command-line joining and the capture control states.
#include <gtest/gtest.h>

#include "shell/StartupRules.h"

namespace {

// One parameter row: the command line given to IsStartMinimised and the answer it must return.
struct MinimisedCase {
    const char* line;
    bool minimised;
};

// gtest finds this printer by argument-dependent lookup and uses it to name a failing parameter,
// so a report shows the quoted line instead of raw bytes.
void PrintTo(const MinimisedCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class StartMinimised : public ::testing::TestWithParam<MinimisedCase> {};

// Taken together, the rows fix the rule. Take the tail of the line from its last backslash, or
// from its last slash if there is no backslash, or the whole line if there is neither. That tail
// must contain -m, -M, /m or /M. A line ending in "-m /tmp/file" has the tail "/file", so the
// answer is false.
TEST_P(StartMinimised, FollowsTheLastSeparatorRule) {
    EXPECT_EQ(IsStartMinimised(GetParam().line), GetParam().minimised) << GetParam().line;
}

// Lines holding a backslash. When the only backslash comes before the program name, the tail runs
// to the end of the line and keeps a following /m or -m.
INSTANTIATE_TEST_SUITE_P(
    Backslash, StartMinimised,
    ::testing::Values(MinimisedCase{R"(C:\Program Files\Belvox\Belvox.exe -m)", true},
                      MinimisedCase{R"("C:\Program Files\Belvox\Belvox.exe" -m)", true},
                      MinimisedCase{R"(C:\Belvox.exe /m)", true},
                      MinimisedCase{R"(C:\Belvox.exe -M)", true},
                      MinimisedCase{R"(C:\Belvox.exe /M)", true},
                      MinimisedCase{R"(C:\Belvox.exe)", false},
                      MinimisedCase{R"(C:\Belvox.exe -x)", false},
                      // A switch inside a folder name stands before the last backslash.
                      MinimisedCase{R"(C:\Tools-m\Belvox.exe)", false},
                      // A file name holding the switch counts.
                      MinimisedCase{R"(C:\Tools\Belvox-m.exe)", true},
                      // An argument with a backslash after the switch hides it.
                      MinimisedCase{R"(C:\Belvox.exe -m C:\temp)", false},
                      // No separator at all: the whole line.
                      MinimisedCase{"Belvox.exe -m", true}, MinimisedCase{"Belvox.exe", false},
                      // The backslash wins over slashes.
                      MinimisedCase{R"(C:/x/Belvox.exe -m a\b)", false}));

// Lines with slashes only. For a bare program name followed by /m, the last slash is the switch's
// own, so the tail "/m" still matches. A "-m" inside a directory name lies before the last slash.
INSTANTIATE_TEST_SUITE_P(
    Slash, StartMinimised,
    ::testing::Values(
        MinimisedCase{"/usr/bin/belvox -m", true}, MinimisedCase{"/usr/bin/belvox -M", true},
        MinimisedCase{"/usr/bin/belvox /m", true}, MinimisedCase{"/usr/bin/belvox /M", true},
        MinimisedCase{"/usr/bin/belvox", false}, MinimisedCase{"/home/ann/tools-m/belvox", false},
        MinimisedCase{"/opt/belvox-m/bin/belvox", false}, MinimisedCase{"/opt/bin/belvox-m", true},
        MinimisedCase{"/usr/bin/belvox -m /tmp/file", false}, MinimisedCase{"belvox -m", true},
        MinimisedCase{"belvox /m", true}, MinimisedCase{"./belvox --verbose", false}));

// Arguments are joined in argv order with one space and no quoting, so "two words" comes out
// unquoted. A count of zero gives an empty string.
TEST(CommandLine, JoinsArgumentsWithSingleSpacesProgramFirst) {
    const char* argv[] = {"/usr/bin/belvox", "-m", "two words"};
    EXPECT_EQ(JoinCommandLine(3, argv), "/usr/bin/belvox -m two words");
    EXPECT_EQ(JoinCommandLine(1, argv), "/usr/bin/belvox");
    EXPECT_EQ(JoinCommandLine(0, argv), "");
    // The first two arguments joined give a tail from the last slash of the program name plus "
    // -m", which the rule accepts.
    EXPECT_TRUE(IsStartMinimised(JoinCommandLine(2, argv)));
}

// Runs one full cycle of the capture buttons and status text. The final state must equal the
// freshly constructed one.
TEST(CaptureControls, IdleRunningStoppingIdle) {
    CaptureControls c;
    EXPECT_TRUE(c.startEnabled);
    EXPECT_TRUE(c.chooserEnabled);
    EXPECT_FALSE(c.stopEnabled);
    EXPECT_EQ(c.stopCaption, "S&top");
    EXPECT_EQ(c.status, "VOIP Sniffer not running.");

    c.Started();
    EXPECT_FALSE(c.startEnabled);
    EXPECT_FALSE(c.chooserEnabled);
    EXPECT_TRUE(c.stopEnabled);
    EXPECT_EQ(c.status, "VOIP Sniffer is Running...");

    // StopRequested touches only the stop button and the texts, so startEnabled stays false as
    // Started left it.
    c.StopRequested();
    EXPECT_FALSE(c.startEnabled);
    EXPECT_FALSE(c.stopEnabled);
    EXPECT_EQ(c.stopCaption, "Stopping...");
    EXPECT_EQ(c.status, "VOIP Sniffer thread is stopping...");

    c.Ended();
    EXPECT_TRUE(c.startEnabled);
    EXPECT_TRUE(c.chooserEnabled);
    EXPECT_FALSE(c.stopEnabled);
    EXPECT_EQ(c.stopCaption, "S&top");
    EXPECT_EQ(c.status, "VOIP Sniffer not running.");
}

// Each transition sets only its own fields. Ended leaves stopEnabled as it was, StopRequested
// leaves startEnabled, and only Ended restores the stop caption. The fields therefore drift apart
// when the thread ends without a stop request.
TEST(CaptureControls, SelfEndedCaptureKeepsStopEnabledAndLaterShowsTheStoppingCaption) {
    CaptureControls c;
    c.Started();
    c.Ended();  // the thread ended by itself
    EXPECT_TRUE(c.stopEnabled);
    EXPECT_TRUE(c.startEnabled);
    EXPECT_EQ(c.status, "VOIP Sniffer not running.");

    c.StopRequested();  // Stop pressed with no thread
    EXPECT_FALSE(c.stopEnabled);
    EXPECT_TRUE(c.startEnabled);  // Start is not touched by Stop
    EXPECT_EQ(c.stopCaption, "Stopping...");

    c.Started();  // a new start does not set the caption
    EXPECT_TRUE(c.stopEnabled);
    EXPECT_EQ(c.stopCaption, "Stopping...");
    c.Ended();
    EXPECT_EQ(c.stopCaption, "S&top");
}

// With no interface to choose, every button is disabled, Stop included, which starts out disabled
// anyway.
TEST(CaptureControls, NoInterfacesDisablesStartAndChooser) {
    CaptureControls c;
    c.NoInterfaces();
    EXPECT_FALSE(c.startEnabled);
    EXPECT_FALSE(c.chooserEnabled);
    EXPECT_FALSE(c.stopEnabled);
}

}  // namespace
