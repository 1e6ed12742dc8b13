#pragma once
// Single copy per user: the lock file decides who is first; the first copy
// listens on a user-only local socket beside it, and a later copy hands it
// the restore command (140) there and ends.

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "shell/InstanceLock.h"

class QLocalServer;

class CSingleCopy final : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,      // this process runs the program; commands arrive through the callback
        Delivered,  // another copy runs and has been handed the command
        Unreached,  // another copy holds the lock but did not take the command in time
    };

    // `dir`: the runtime folder (InstanceRuntimeDir()); empty -> no guard.
    explicit CSingleCopy(std::string dir);
    ~CSingleCopy() override;

    // Decides the role. As the first copy, recovers a socket left by a killed
    // copy and starts listening; `onCommand` then receives each command.
    // Otherwise sends `command` to the first copy, waiting at most `deadline`.
    Role Start(int command, std::function<void(int)> onCommand,
               std::chrono::milliseconds deadline = std::chrono::milliseconds(3000));

    std::string LockPath() const { return m_strDir + "/belvox.lock"; }
    std::string SocketPath() const { return m_strDir + "/belvox.socket"; }

private:
    bool Listen();
    std::string m_strDir;
    CInstanceLock m_Lock;
    std::unique_ptr<QLocalServer> m_pServer;
    std::function<void(int)> m_OnCommand;
};
