// The start-at-log-on entry on a temporary configuration folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "shell/Autostart.h"

namespace fs = std::filesystem;
using namespace child_test;

namespace {

// Fixture that gives each test its own temporary root. The entry's path is fixed at once, but no
// folder under the root exists until Write or SetRunEntry creates it, so a test can also see the
// case where the folders are missing.
class AutostartEntry : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so tmpl holds the created folder's path
        // afterwards; a null return means no folder was made, and the test stops before any path
        // is built.
        char tmpl[] = "/tmp/belvox-autostart-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        m_dir = m_root + "/config/autostart";
        m_file = m_dir + "/Belvox.desktop";
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Seeds an entry byte for byte, as if another program had written it, so the tests can judge
    // how existing files are treated.
    void Write(const std::string& text) {
        fs::create_directories(m_dir);
        std::ofstream(m_file, std::ios::binary) << text;
    }
    // Reads the whole file unchanged; binary mode keeps any \r, so a test can check that a kept
    // file was not rewritten.
    std::string Read() const {
        std::ifstream in(m_file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists() const { return fs::exists(m_file); }

    std::string m_root, m_dir, m_file;
    // The program path the fixture's entries are judged against; only a test that passes its own
    // path uses another.
    const std::string m_exe = "/opt/belvox/bin/belvox";
};

TEST(AutostartCommand, QuotesAndEscapesThePath) {
    EXPECT_EQ(BuildRunCommand("/usr/bin/belvox"), R"("/usr/bin/belvox" -m)");
    EXPECT_EQ(BuildRunCommand("/home/ann/my apps/belvox"), R"("/home/ann/my apps/belvox" -m)");
    EXPECT_EQ(BuildRunCommand(R"(/x/a"b`c$d\e)"), R"("/x/a\"b\`c\$d\\e" -m)");
    EXPECT_EQ(BuildRunCommand("/x/100%/belvox"), R"("/x/100%%/belvox" -m)");
    // The file layer doubles backslashes once more.
    EXPECT_EQ(EncodeExecValue(BuildRunCommand(R"(/x/a\e)")), R"("/x/a\\\\e" -m)");
    // Encoding and then decoding gives back the same command, including a tab and a newline in the
    // path.
    for (const char* path : {"/plain", R"(/x/a"b\c)", "/tab\there", "/nl\nhere"})
        EXPECT_EQ(DecodeExecValue(EncodeExecValue(BuildRunCommand(path))), BuildRunCommand(path));
}

// Changes the process environment. The old value is copied first, because the pointer returned by
// getenv need not stay valid after setenv.
TEST(AutostartDirectory, FollowsXdgConfigHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(AutostartDir(), "/tmp/cfg/autostart");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // not absolute: ignored
    // A relative XDG_CONFIG_HOME and an unset one both fall back to HOME plus /.config/autostart;
    // a missing HOME compares against an empty prefix.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(AutostartDir(), home + "/.config/autostart");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AutostartDir(), home + "/.config/autostart");
    // Restores the value only if it was set before; otherwise it stays unset, as the unsetenv
    // above left it.
    if (oldXdg) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

// Full cycle. The entry is absent, then written with the expected group, type, quoted Exec and
// delay key, then removed, and removing it twice is no error.
TEST_F(AutostartEntry, WrittenEntryIsPresentAndRemovedAgain) {
    EXPECT_FALSE(IsRunEntryPresent(m_dir, m_exe));
    SetRunEntry(m_dir, m_exe, true);  // creates the missing folders
    ASSERT_TRUE(Exists());
    const std::string text = Read();
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/belvox/bin/belvox\" -m\n"), std::string::npos);
    EXPECT_NE(text.find("X-GNOME-Autostart-Delay="), std::string::npos);
    EXPECT_TRUE(IsRunEntryPresent(m_dir, m_exe));
    EXPECT_TRUE(Exists());
    // Nothing but the entry is left behind by the atomic write.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    SetRunEntry(m_dir, m_exe, false);
    EXPECT_FALSE(Exists());
    SetRunEntry(m_dir, m_exe, false);  // a missing entry is no error
    EXPECT_FALSE(IsRunEntryPresent(m_dir, m_exe));
}

TEST_F(AutostartEntry, PathWithSpacesQuotesAndBackslashesRoundTrips) {
    const std::string exe = R"(/home/ann/My "Apps"/be\lvox $1)";
    SetRunEntry(m_dir, exe, true);
    EXPECT_TRUE(IsRunEntryPresent(m_dir, exe));
    EXPECT_NE(Read().find(R"(Exec="/home/ann/My \\"Apps\\"/be\\\\lvox \\$1" -m)"),
              std::string::npos)
        << Read();
    // Asking with a different path reports no entry and also deletes this entry, which has the
    // same form but runs another command.
    EXPECT_FALSE(IsRunEntryPresent(m_dir, "/home/ann/My Apps/belvox"));  // another path
    EXPECT_FALSE(Exists());
}

// One seeded file's text, with whether it counts as present and whether it survives the check.
struct ExistingEntry {
    const char* name;
    std::string text;
    bool present;  // what the dialog shows
    bool kept;     // the file is still there afterwards
};

// Makes GoogleTest print only the case name in failure messages instead of the struct's bytes.
void PrintTo(const ExistingEntry& e, std::ostream* os) {
    *os << e.name;
}

class AutostartExisting : public AutostartEntry,
                          public ::testing::WithParamInterface<ExistingEntry> {};

// Only the check is run; the expected kept value shows whether that check alone removed the file.
TEST_P(AutostartExisting, IsJudgedAndRemovedOnlyWhenItRunsAnotherCommand) {
    Write(GetParam().text);
    EXPECT_EQ(IsRunEntryPresent(m_dir, m_exe), GetParam().present);
    EXPECT_EQ(Exists(), GetParam().kept);
    if (GetParam().kept) {
        EXPECT_EQ(Read(), GetParam().text);  // untouched
    }
}

// Letter case, spaces around keys and a CRLF ending still count as this program's entry. A quoted
// application Exec with another path, without -m or without quotes is removed. An entry that is
// not an application, has no usable Exec, has Exec only in another group, or is empty is left as
// it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutostartExisting,
    ::testing::Values(
        ExistingEntry{"OtherLetterCase",
                      "[Desktop Entry]\nType=Application\nExec=\"/OPT/Belvox/BIN/belvox\" -M\n",
                      true, true},
        ExistingEntry{"SpacesAroundKeys",
                      "# comment\n[Desktop Entry]\nName=x\nType = Application\nExec = "
                      "\"/opt/belvox/bin/belvox\" -m\r\n",
                      true, true},
        ExistingEntry{"OtherPath",
                      "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/belvox\" -m\n", false,
                      false},
        ExistingEntry{"NoSwitch",
                      "[Desktop Entry]\nType=Application\nExec=\"/opt/belvox/bin/belvox\"\n", false,
                      false},
        ExistingEntry{"NoQuotes",
                      "[Desktop Entry]\nType=Application\nExec=/opt/belvox/bin/belvox -m\n", false,
                      false},
        ExistingEntry{"NotAnApplication",
                      "[Desktop Entry]\nType=Link\nURL=\"/opt/belvox/bin/belvox\" -m\n", false,
                      true},
        ExistingEntry{"NoTypeAtAll", "[Desktop Entry]\nExec=/usr/bin/other\n", false, true},
        ExistingEntry{"NoExec", "[Desktop Entry]\nType=Application\nName=Belvox\n", false, true},
        ExistingEntry{"EmptyExec", "[Desktop Entry]\nType=Application\nExec=\n", false, true},
        ExistingEntry{"ExecOnlyInAnotherGroup",
                      "[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=\"/opt/belvox/"
                      "bin/belvox\" -m\n",
                      false, true},
        ExistingEntry{"EmptyFile", "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The write must fail in silence: nothing is thrown, no entry is written and no temporary file is
// left behind.
TEST_F(AutostartEntry, UnwritableFolderIsSilent) {
    // Root ignores permission bits: the write then runs as an ordinary user.
    const Unprivileged user;
    if (!user.Usable()) GTEST_SKIP() << user.reason;
    fs::create_directories(m_dir);
    // All three levels must be handed over before the mode change, or the test would not be
    // checking the folder's permission bits.
    ASSERT_TRUE(user.Give(m_root) && user.Give(m_root + "/config") && user.Give(m_dir));
    // Mode 0500 lets the owner list and enter the folder but not create files in it, so the write
    // cannot succeed.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0500), 0);
    // The lambda's return value comes back as code; 90 marks a failed Drop, so it cannot be
    // mistaken for success.
    const int code = RunInChild([&] {
        if (!user.Drop()) return 90;
        SetRunEntry(m_dir, m_exe, true);  // must neither throw nor crash
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(Exists());
    EXPECT_TRUE(fs::is_empty(m_dir));  // no temporary file left either
    ::chmod(m_dir.c_str(), 0700);
}

}  // namespace
