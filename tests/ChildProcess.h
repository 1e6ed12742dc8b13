#pragma once
// Running part of a test in a forked child, optionally as an unprivileged
// user, so that limits and permission bits apply to it alone.

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace child_test {

// Runs `body` in a child process; its result is the child's exit status, -1
// when the child did not exit normally.
inline int RunInChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Permission bits do not stop root. A test that needs them runs its body as
// the unprivileged user "nobody" when we are root; the folder it works in is
// handed to that user first.
struct Unprivileged {
    bool needed = ::geteuid() == 0;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string reason;

    Unprivileged() {
        if (!needed) return;
        const passwd* pw = ::getpwnam("nobody");
        if (pw == nullptr) {
            reason = "running as root and there is no user 'nobody' to drop to";
            return;
        }
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    bool Usable() const { return reason.empty(); }
    bool Give(const std::string& path) const {
        return !needed || ::chown(path.c_str(), uid, gid) == 0;
    }
    // In the child: returns false when the drop failed.
    bool Drop() const {
        if (!needed) return true;
        return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 &&
               ::geteuid() == uid;
    }
};

}  // namespace child_test
