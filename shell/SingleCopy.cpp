/*
 * Decides whether this process is the first copy by taking the instance lock. The first copy opens
 * a user-only local socket and passes each command number it receives to the callback. A later
 * copy connects to that socket, writes the number as one decimal line and returns. The lock, not
 * the socket, decides the role, so a socket file left by a killed copy is removed rather than
 * blocking a start.
 */
#include "shell/SingleCopy.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cstdio>

namespace {
// readLine with this limit takes at most 15 bytes; a peer that sends more than 16 bytes without a
// newline is aborted.
constexpr qint64 kMaxCommandBytes = 16;
}

CSingleCopy::CSingleCopy(std::string dir) : m_strDir(std::move(dir)) {}

CSingleCopy::~CSingleCopy() {
    if (m_pServer) m_pServer->close();  // removes the socket file
}

CSingleCopy::Role CSingleCopy::Start(int command, std::function<void(int)> onCommand,
                                     std::chrono::milliseconds deadline) {
    m_OnCommand = std::move(onCommand);
    if (m_strDir.empty()) return Role::First;  // nowhere to coordinate: run unguarded

    switch (m_Lock.TryAcquire(LockPath())) {
        case CInstanceLock::Result::Acquired:
            Listen();
            return Role::First;
        // A lock that cannot be taken at all counts as first, so the program still starts, but
        // without a listener.
        case CInstanceLock::Result::Failed:
            return Role::First;
        case CInstanceLock::Result::Busy:
            break;
    }

    // Another copy holds the lock. It may still be starting, so retry until
    // the deadline; never wait beyond it.
    const QByteArray message = QByteArray::number(command) + '\n';
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < deadline.count()) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(SocketPath()));
        // Time left, at least 1 ms, so it never turns negative, which Qt reads as waiting forever.
        const int left = static_cast<int>(std::max<qint64>(1, deadline.count() - clock.elapsed()));
        if (socket.waitForConnected(left)) {
            socket.write(message);
            const bool written = socket.waitForBytesWritten(
                static_cast<int>(std::max<qint64>(1, deadline.count() - clock.elapsed())));
            socket.disconnectFromServer();
            // Gives a pending disconnect up to 200 ms to finish before the socket is destroyed.
            if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(200);
            if (written) return Role::Delivered;
        }
        // Pause between attempts; with the default 3000 ms deadline and connects that fail at
        // once, that allows roughly 60 tries.
        QThread::msleep(50);
    }
    return Role::Unreached;
}

bool CSingleCopy::Listen() {
    m_pServer = std::make_unique<QLocalServer>();
    // Restricts the socket file to the current user.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = QString::fromStdString(SocketPath());
    // Holding the lock means no live copy owns the socket: whatever is there
    // was left by a copy that died.
    QLocalServer::removeServer(path);
    if (!m_pServer->listen(path)) {
        std::fprintf(stderr, "belvox: cannot listen on %s: %s\n", SocketPath().c_str(),
                     m_pServer->errorString().toLocal8Bit().constData());
        return false;
    }
    connect(m_pServer.get(), &QLocalServer::newConnection, this, [this] {
        // Drains every pending connection, since one newConnection signal may cover several.
        while (QLocalSocket* s = m_pServer->nextPendingConnection()) {
            // The server parents each socket until it deletes itself on disconnect, whether the
            // peer or the handler ends the connection.
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // A partial line waits for more data, unless more than 16 bytes have arrived
                // without a newline.
                if (!s->canReadLine()) {
                    if (s->bytesAvailable() > kMaxCommandBytes) s->abort();
                    return;
                }
                bool ok = false;
                // Example: "140\n" trims to "140" and converts with ok true; text that is not a
                // number leaves ok false and is ignored.
                const int command = s->readLine(kMaxCommandBytes).trimmed().toInt(&ok);
                // Each connection carries exactly one command.
                s->disconnectFromServer();
                if (ok && m_OnCommand) m_OnCommand(command);
            });
        }
    });
    return true;
}
