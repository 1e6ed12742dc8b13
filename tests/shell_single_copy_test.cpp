// Single copy: the lock decides, the socket carries the restore command, a
// killed copy's leftovers do not block the next start. In-process checks of
// the hand-over, then the real program in separate processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/InstanceLock.h"
#include "shell/SingleCopy.h"

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Creates a private 0700 directory under /tmp and removes it with everything in it on destruction.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/belvox-single-XXXXXX";
        m_path = ::mkdtemp(tmpl);  // mode 0700
    }
    ~TempDir() { fs::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Leaves a socket file behind the way a killed process does.
void LeaveStaleSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // snprintf truncates the path to fit sun_path and always leaves it NUL-terminated.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::listen(fd, 1);
    ::close(fd);
    ASSERT_TRUE(fs::exists(path));
}

// The first copy takes the lock and listens on a socket that others cannot access. The second
// delivers command 140 within 2000 ms; the callback runs on the first copy's event loop, so the
// test processes events for up to 3000 ms until it arrives.
TEST(SingleCopy, SecondCopyHandsTheRestoreCommandToTheFirst) {
    TempDir dir;
    std::vector<int> received;
    CSingleCopy first(dir.Path());
    ASSERT_EQ(first.Start(140, [&](int c) { received.push_back(c); }), CSingleCopy::Role::First);
    EXPECT_EQ(fs::status(first.SocketPath()).permissions() & fs::perms::others_all,
              fs::perms::none);

    CSingleCopy second(dir.Path());
    EXPECT_EQ(second.Start(140, {}, 2000ms), CSingleCopy::Role::Delivered);
    QElapsedTimer t;
    t.start();
    while (received.empty() && t.elapsed() < 3000) QCoreApplication::processEvents();
    EXPECT_EQ(received, std::vector<int>{140});
}

// A socket file left behind beforehand must not prevent the next start from becoming the first
// copy and receiving the command.
TEST(SingleCopy, StaleSocketOfAKilledCopyIsRecovered) {
    TempDir dir;
    CSingleCopy probe(dir.Path());
    LeaveStaleSocket(probe.SocketPath());
    std::vector<int> received;
    CSingleCopy first(dir.Path());
    ASSERT_EQ(first.Start(140, [&](int c) { received.push_back(c); }), CSingleCopy::Role::First);
    CSingleCopy second(dir.Path());
    EXPECT_EQ(second.Start(140, {}, 2000ms), CSingleCopy::Role::Delivered);
    QElapsedTimer t;
    t.start();
    while (received.empty() && t.elapsed() < 3000) QCoreApplication::processEvents();
    EXPECT_EQ(received, std::vector<int>{140});
}

// The lock is held but no socket exists, so the second copy cannot deliver; it should report
// Unreached within about its 300 ms bound, well under 2000 ms.
TEST(SingleCopy, AFirstCopyThatNeverAnswersDoesNotHoldTheSecondForever) {
    TempDir dir;
    CInstanceLock holder;  // the lock is held, but nobody listens
    ASSERT_EQ(holder.TryAcquire(dir.Path() + "/belvox.lock"), CInstanceLock::Result::Acquired);
    CSingleCopy second(dir.Path());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(second.Start(140, {}, 300ms), CSingleCopy::Role::Unreached);
    EXPECT_LT(t.elapsed(), 2000);
}

// While one holder has the lock a second attempt returns Busy; after Release it succeeds; a lock
// path inside a missing directory returns Failed.
TEST(InstanceLock, OnlyOneHolderAtATime) {
    TempDir dir;
    const std::string path = dir.Path() + "/belvox.lock";
    CInstanceLock a, b;
    EXPECT_EQ(a.TryAcquire(path), CInstanceLock::Result::Acquired);
    EXPECT_EQ(b.TryAcquire(path), CInstanceLock::Result::Busy);
    a.Release();
    EXPECT_EQ(b.TryAcquire(path), CInstanceLock::Result::Acquired);
    EXPECT_EQ(CInstanceLock().TryAcquire(dir.Path() + "/missing/x.lock"),
              CInstanceLock::Result::Failed);
}

// XDG_RUNTIME_DIR is used only while it is private. Once others can read and enter it, the
// fallback /tmp/belvox-<uid> is taken instead. The previous value is restored at the end.
TEST(InstanceLock, RuntimeDirMustBePrivate) {
    TempDir dir;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    EXPECT_EQ(InstanceRuntimeDir(), dir.Path());
    fs::permissions(dir.Path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const std::string fallback = InstanceRuntimeDir();  // not private: not taken
    EXPECT_NE(fallback, dir.Path());
    EXPECT_EQ(fallback, "/tmp/belvox-" + std::to_string(::getuid()));
    if (old)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

// ---- the real program -------------------------------------------------------

class Program {
public:
    // `display` empty: Qt's offscreen platform; otherwise that X display.
    Program(const std::string& exe, const std::string& runtime, std::vector<std::string> args,
            const std::string& display = {}) {
        // The environment is built from scratch: runtime serves as runtime, home and config root,
        // so copies spawned in one test share a socket and a lock and never touch the user's
        // files.
        std::vector<std::string> env = {
            display.empty() ? "QT_QPA_PLATFORM=offscreen" : "DISPLAY=" + display,
            "XDG_RUNTIME_DIR=" + runtime, "HOME=" + runtime,
            "XDG_CONFIG_HOME=" + runtime + "/config", "PATH=/usr/bin:/bin"};
        // posix_spawn takes mutable char* arrays ending in nullptr; the local strings own the
        // storage and outlive the call, and exeCopy exists because exe is const.
        std::vector<char*> envp, argv;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exeCopy = exe;
        argv.push_back(exeCopy.data());
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Standard output and standard error go to /dev/null so the program's output does not mix
        // with the test's.
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    // A process that was never seen to exit is killed and reaped, so no child outlives its test.
    ~Program() {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_pid > 0; }
    // The exit status once the process ended within `bound`; nullopt if it runs on.
    std::optional<int> WaitExit(std::chrono::milliseconds bound) {
        QElapsedTimer t;
        t.start();
        // Polls with WNOHANG every 10 ms. Death by a signal is reported as 128 plus the signal
        // number, and the cached status makes later calls return at once; a bound of 0 checks
        // exactly once.
        while (!m_status) {
            int st = 0;
            if (::waitpid(m_pid, &st, WNOHANG) == m_pid) {
                m_status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                break;
            }
            if (t.elapsed() > bound.count()) break;
            QThread::msleep(10);
        }
        return m_status;
    }
    void Signal(int sig) { ::kill(m_pid, sig); }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string built = BELVOX_BINARY_DIR "/bin/belvox";
        if (!fs::exists(built)) GTEST_SKIP() << "belvox not built";
        // A private copy: its data files live beside it, away from the build.
        m_exe = m_dir.Path() + "/belvox";
        fs::copy_file(built, m_exe);
        m_runtime = m_dir.Path() + "/run";
        fs::create_directory(m_runtime);
        // Owner-only permissions make InstanceRuntimeDir accept this directory instead of falling
        // back.
        fs::permissions(m_runtime, fs::perms::owner_all);
    }
    // The socket file appearing is taken as the sign that the first copy is listening.
    bool WaitForSocket(std::chrono::milliseconds bound) {
        QElapsedTimer t;
        t.start();
        while (!fs::exists(m_runtime + "/belvox.socket")) {
            if (t.elapsed() > bound.count()) return false;
            QThread::msleep(10);
        }
        return true;
    }
    TempDir m_dir;
    std::string m_exe, m_runtime;
};

// The first copy must still be running after 200 ms. The second delivers its command and exits 0
// while the first runs on, and SIGTERM then ends the first with 0 and removes its socket.
TEST_F(RealProgram, SecondStartExitsZeroAndTheFirstRunsOnUntilTerminated) {
    Program first(m_exe, m_runtime, {"-m"});
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForSocket(10s)) << "the first copy never listened";
    EXPECT_FALSE(first.WaitExit(200ms));

    Program second(m_exe, m_runtime, {});
    EXPECT_EQ(second.WaitExit(10s), 0);
    EXPECT_FALSE(first.WaitExit(300ms)) << "the first copy must run on";

    // SIGTERM takes the way of "Exit": a clean end with status 0.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitExit(10s), 0);
    EXPECT_FALSE(fs::exists(m_runtime + "/belvox.socket"));
}

// SIGKILL leaves the socket and the lock file behind. The next start must run on as the first copy
// for 1500 ms, a third start must deliver to it and exit 0, and SIGINT ends it cleanly with 0.
TEST_F(RealProgram, KilledCopyLeftoversDoNotBlockTheNextStart) {
    {
        Program killed(m_exe, m_runtime, {"-m"});
        ASSERT_TRUE(WaitForSocket(10s));
        killed.Signal(SIGKILL);
        EXPECT_EQ(killed.WaitExit(5s), 128 + SIGKILL);
    }
    ASSERT_TRUE(fs::exists(m_runtime + "/belvox.socket"));  // left behind
    ASSERT_TRUE(fs::exists(m_runtime + "/belvox.lock"));

    Program next(m_exe, m_runtime, {"-m"});
    EXPECT_FALSE(next.WaitExit(1500ms)) << "the next start must become the first copy";
    Program third(m_exe, m_runtime, {});
    EXPECT_EQ(third.WaitExit(10s), 0);
    next.Signal(SIGINT);
    EXPECT_EQ(next.WaitExit(10s), 0);
}

// With an X server of its own (Xvfb), whether the window really shows: the
// first copy started hidden shows its window when a second copy starts.
std::string Shell(const std::string& command) {
    // Runs the command through popen and returns its standard output, or an empty string if the
    // command could not be started.
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// Takes the id of the first window in the tree whose line names the program's title and class,
// trims the trailing newline, and reports whether that window is viewable.
bool MainWindowMapped(const std::string& display) {
    std::string id = Shell("xwininfo -display " + display +
                           " -root -tree 2>/dev/null | awk '/\"Belvox\": \\(\"belvox\" "
                           "\"Belvox\"\\)/ {print $1; exit}'");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (id.empty()) return false;
    return Shell("xwininfo -display " + display + " -id " + id + " 2>/dev/null")
               .find("Map State: IsViewable") != std::string::npos;
}

// Picks a display number from 500 to 799 based on the pid, moving up while an X socket or lock
// file for it exists. Waits up to 10 s for Xvfb to answer and skips the test if it exits or never
// answers.
TEST_F(RealProgram, SecondStartShowsTheHiddenFirstCopysWindowOnARealDisplay) {
    if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xwininfo"))
        GTEST_SKIP() << "needs Xvfb and xwininfo";
    // A display number no other X server uses (the socket and lock would exist).
    int number = 500 + ::getpid() % 300;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    const std::string display = ":" + std::to_string(number);
    Program xvfb("/usr/bin/Xvfb", m_runtime,
                 {display, "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    QElapsedTimer t;
    t.start();
    while (Shell("xwininfo -display " + display + " -root 2>/dev/null").empty()) {
        if (t.elapsed() > 10000 || xvfb.WaitExit(0ms)) GTEST_SKIP() << "Xvfb did not start";
        QThread::msleep(20);
    }

    Program first(m_exe, m_runtime, {"-m"}, display);
    ASSERT_TRUE(WaitForSocket(10s));
    // Gives the hidden copy time to map a window if it were going to, before checking that it
    // stayed hidden.
    QThread::msleep(500);
    EXPECT_FALSE(MainWindowMapped(display)) << "started with -m: the window must stay hidden";

    // The second copy exits 0, and the first copy's window is then polled for up to 10 s until it
    // becomes viewable.
    Program second(m_exe, m_runtime, {}, display);
    EXPECT_EQ(second.WaitExit(10s), 0);
    t.restart();
    bool shown = false;
    while (!(shown = MainWindowMapped(display)) && t.elapsed() < 10000) QThread::msleep(50);
    EXPECT_TRUE(shown) << "the first copy did not show its window";

    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitExit(10s), 0);
    xvfb.Signal(SIGTERM);
    xvfb.WaitExit(5s);
}

}  // namespace
