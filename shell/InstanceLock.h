#pragma once
// The per-user lock that decides which copy of the program is the first.
// Qt-free. The lock is an flock on a file in the user's runtime folder: the
// kernel drops it when its holder dies, so a killed copy never blocks the
// next start, whatever files it left behind.

#include <string>

// The user's runtime folder for the program's lock and socket:
// $XDG_RUNTIME_DIR when it is an absolute path to a folder that belongs to
// this user and nobody else may enter; otherwise /tmp/belvox-<uid>, created
// with mode 0700 and accepted only when it is a real folder (not a link) of
// this user with no access for others. Empty when neither is usable.
std::string InstanceRuntimeDir();

class CInstanceLock {
public:
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    enum class Result {
        Acquired,  // this process holds the lock until Release or its end
        Busy,      // another process holds it
        Failed,    // the lock file cannot be opened or locked at all
    };
    // Tries to take the lock at `path` without waiting.
    Result TryAcquire(const std::string& path);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
