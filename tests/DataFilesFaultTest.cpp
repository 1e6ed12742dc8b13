// Saves under failure: a write that stops part-way, a read-only file, a
// folder without write permission, and a process killed mid-save. In every
// case the old file must survive byte for byte (or be wholly replaced).

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RecordsTestSupport.h"
#include "records/DataFiles.h"

using namespace records_test;

using namespace child_test;

namespace {

CallerTable NumberedTable(std::size_t n, std::string_view name) {
    CallerTable t;
    for (std::size_t i = 0; i < n; ++i) {
        t.push_back(
            MakeRecord(name, "spoken text", std::to_string(i), "Thu Jan 31 2008 (09:41:05 PM)"));
    }
    return t;
}

constexpr int kChildDropFailed = 90;
constexpr int kChildNoNamespace = 91;

// In a child: hides /proc from this process, as on a system without it.
// Saves then cannot name an unnamed temporary file and take the other way.
bool HideProc() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0 && ::access("/proc/self", F_OK) != 0;
}

}  // namespace

TEST(DataFilesFaults, WriteFailingPartWayLeavesOldFileAndNoTemporary) {
    struct Case {
        const char* what;
        rlim_t limit;  // largest file the child may write
        bool settings;
    };
    const std::vector<Case> cases = {
        {"record file, cut inside a record", 1000, false},
        {"record file, cut inside the header", 5, false},
        {"record file, nothing may be written", 0, false},
        {"settings file, cut inside the values", 10, true},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        const std::string path = dir / (c.settings ? "b.cfg" : "b.CallLog");
        const std::string old = c.settings ? SettingsFileBytes(Settings{0, 1, 3})
                                           : RecordFileBytes(NumberedTable(3, "old"));
        WriteBytes(path, old);

        int code = RunInChild([&] {
            // The write must fail with an error instead of killing us.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{c.limit, c.limit};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
            bool saved = c.settings ? SaveSettingsFile(path, Settings{1, 1, -1})
                                    : SaveRecordFile(path, NumberedTable(10, "new"));
            return saved ? 1 : 0;
        });
        EXPECT_EQ(code, 0) << c.what << ": the save must report failure";
        EXPECT_EQ(ReadBytes(path), old) << c.what;
        EXPECT_TRUE(OtherEntries(dir.Path(), {c.settings ? "b.cfg" : "b.CallLog"}).empty())
            << c.what << ": temporary file left behind";
    }
}

TEST(DataFilesFaults, ReadOnlyFileIsLeftAlone) {
    Unprivileged user;
    if (!user.Usable()) GTEST_SKIP() << user.reason;
    CTempDir dir;
    // The folder is writable, so only the read-only check keeps the rename
    // from replacing the file.
    if (!user.Give(dir.Path())) GTEST_SKIP() << "cannot hand the test folder to user nobody";
    const std::string book = dir / "b.PhoneBook";
    const std::string cfg = dir / "b.cfg";
    const std::string oldBook = RecordFileBytes(NumberedTable(2, "old"));
    const std::string oldCfg = SettingsFileBytes(Settings{0, 0, 1});
    for (const auto& [p, bytes] : {std::pair{book, oldBook}, std::pair{cfg, oldCfg}}) {
        WriteBytes(p, bytes);
        if (!user.Give(p)) GTEST_SKIP() << "cannot hand the test folder to user nobody";
        ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
    }
    int code = RunInChild([&] {
        if (!user.Drop()) return kChildDropFailed;
        int failures = 0;
        if (SaveRecordFile(book, NumberedTable(5, "new"))) ++failures;
        if (SaveSettingsFile(cfg, Settings{1, 1, -1})) ++failures;
        // Loading still works.
        CallerTable t;
        if (!LoadRecordFile(book, t) || t.size() != 2) ++failures;
        return failures;
    });
    if (code == kChildDropFailed) GTEST_SKIP() << "cannot switch to user nobody here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(book), oldBook);
    EXPECT_EQ(ReadBytes(cfg), oldCfg);
    struct stat st {};
    ASSERT_EQ(::stat(book.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_TRUE(OtherEntries(dir.Path(), {"b.PhoneBook", "b.cfg"}).empty());
}

TEST(DataFilesFaults, FolderWithoutWritePermissionIsLeftAlone) {
    Unprivileged user;
    if (!user.Usable()) GTEST_SKIP() << user.reason;
    CTempDir dir;
    if (!user.Give(dir.Path())) GTEST_SKIP() << "cannot hand the test folder to user nobody";
    const std::string log = dir / "b.CallLog";
    const std::string old = RecordFileBytes(NumberedTable(2, "old"));
    WriteBytes(log, old);
    // The file itself is writable; the folder is not.
    if (!user.Give(log)) GTEST_SKIP() << "cannot hand the test folder to user nobody";
    ASSERT_EQ(::chmod(log.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    int code = RunInChild([&] {
        if (!user.Drop()) return kChildDropFailed;
        int failures = 0;
        // The file is within reach: only the folder's mode stops the saves.
        CallerTable t;
        if (!LoadRecordFile(log, t) || t.size() != 2) ++failures;
        if (SaveRecordFile(log, NumberedTable(5, "new"))) ++failures;
        if (SaveRecordFile(dir / "b.PhoneBook", NumberedTable(1, "new"))) ++failures;
        if (SaveSettingsFile(dir / "b.cfg", Settings{})) ++failures;
        return failures;
    });
    ::chmod(dir.Path().c_str(), 0700);
    if (code == kChildDropFailed) GTEST_SKIP() << "cannot switch to user nobody here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(log), old);
    EXPECT_TRUE(OtherEntries(dir.Path(), {"b.CallLog"}).empty());
}

TEST(DataFilesFaults, KilledDuringSavesLeavesOldOrNewTable) {
    CTempDir dir;
    const std::string path = dir / "b.CallLog";
    // Two tables large enough that a save takes a while to write.
    const CallerTable a = NumberedTable(400, "first");
    const CallerTable b = NumberedTable(300, "second");
    const std::string bytesA = RecordFileBytes(a);
    const std::string bytesB = RecordFileBytes(b);
    ASSERT_TRUE(SaveRecordFile(path, a));

    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> delayUs(0, 15000);
    int replaced = 0;
    for (int round = 0; round < 40; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Alternate the two tables until killed (bounded in case the
            // parent never gets to it).
            for (int i = 0; i < 100000; ++i) SaveRecordFile(path, i % 2 ? a : b);
            ::_exit(0);
        }
        timespec ts{0, delayUs(rng) * 1000};
        ::nanosleep(&ts, nullptr);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        const std::string now = ReadBytes(path);
        ASSERT_TRUE(now == bytesA || now == bytesB) << "round " << round << " (seed " << seed
                                                    << "): torn file of " << now.size() << " bytes";
        CallerTable loaded;
        ASSERT_TRUE(LoadRecordFile(path, loaded));
        ASSERT_EQ(loaded.size(), now == bytesA ? 400u : 300u);
        if (now == bytesB) ++replaced;
        // A kill between creating and renaming leaves a stray temporary
        // file; it never takes the data file's place.
        for (const auto& name : OtherEntries(dir.Path(), {"b.CallLog"})) {
            EXPECT_EQ(name.rfind(".b.CallLog.", 0), 0u) << name;
            std::filesystem::remove(dir / name);
        }
    }
    // Not an assertion on timing: the rounds above stand on their own.
    std::printf("saves replaced the file in %d of 40 rounds\n", replaced);
}

TEST(DataFilesFaults, SavesWorkWithoutProc) {
    if (::geteuid() != 0) GTEST_SKIP() << "hiding /proc needs root (a private mount namespace)";
    CTempDir dir;
    const std::string path = dir / "b.CallLog";
    const std::string old = RecordFileBytes(NumberedTable(3, "old"));
    WriteBytes(path, old);
    // A good save replaces the file; a failing one leaves it and no
    // temporary file, as with /proc.
    int code = RunInChild([&] {
        if (!HideProc()) return kChildNoNamespace;
        if (!SaveRecordFile(path, NumberedTable(4, "new"))) return 1;
        if (!SaveSettingsFile(dir / "b.cfg", Settings{0, 0, 0})) return 2;
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
        if (SaveRecordFile(path, NumberedTable(10, "big"))) return 4;
        return 0;
    });
    if (code == kChildNoNamespace) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(path), RecordFileBytes(NumberedTable(4, "new")));
    EXPECT_EQ(ReadBytes(dir / "b.cfg"), SettingsFileBytes(Settings{0, 0, 0}));
    EXPECT_TRUE(OtherEntries(dir.Path(), {"b.CallLog", "b.cfg"}).empty());
}
