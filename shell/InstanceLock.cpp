/*
 * Finds a private per-user runtime folder and takes a non-blocking exclusive flock on a file
 * there; the lock lasts exactly as long as the descriptor held in m_fd stays open.
 */
#include "shell/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool PrivateDirOfMine(const std::string& dir) {
    struct stat st {};
    // lstat rather than stat, so a symbolic link to a folder is rejected instead of followed.
    if (::lstat(dir.c_str(), &st) != 0) return false;
    // 077 masks the group and other permission bits; any one of them set disqualifies the folder.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string InstanceRuntimeDir() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/' && PrivateDirOfMine(xdg)) return xdg;
    const std::string fallback = "/tmp/belvox-" + std::to_string(::getuid());
    // EEXIST is accepted because an earlier run may have created the folder; PrivateDirOfMine then
    // checks who owns it.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return PrivateDirOfMine(fallback) ? fallback : std::string();
}

CInstanceLock::~CInstanceLock() {
    Release();
}

CInstanceLock::Result CInstanceLock::TryAcquire(const std::string& path) {
    // Releasing first means a repeated TryAcquire never keeps the previous descriptor open.
    Release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close, which could overwrite it.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::Busy : Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

void CInstanceLock::Release() {
    if (m_fd >= 0) {
        ::close(m_fd);  // drops the lock
        m_fd = -1;
    }
}
