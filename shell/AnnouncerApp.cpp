/*
 * Starts the desktop program. It keeps a single running copy, passes SIGTERM and SIGINT through a
 * socket pair into the event loop as the Exit command, then builds the announcer dialog with pcap
 * capture and a speech voice factory. It runs the Qt loop until that returns. The dialog pointer
 * used by the single-copy callback is set only while the dialog exists.
 */
#include "shell/AnnouncerApp.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "announce/SpeechVoice.h"
#include "detect/Capture.h"
#include "res/Resource.h"
#include "shell/AnnouncerDlg.h"
#include "shell/InstanceLock.h"
#include "shell/MessageBox.h"
#include "shell/SingleCopy.h"

namespace {

// The handler writes to end 1 and the notifier reads end 0; -1 means the pair was never made.
int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 1;
    // Async-signal-safe: only a write; the event loop does the rest.
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

std::unique_ptr<ISpeechVoice> MakeVoice() {
    auto voice = std::make_unique<CSpeechVoice>();
    // A voice that reports an error is still returned; the box only tells the user.
    if (!voice->ErrorText().empty())
        ShowMessageBox(nullptr, QString::fromStdString(voice->ErrorText()), QString(),
                       MessageIcon::Exclamation);
    return voice;
}

}  // namespace

int CAnnouncerApp::InitInstance(const std::string& commandLine) {
    // Without this, closing the last window would end QApplication::exec().
    QApplication::setQuitOnLastWindowClosed(false);

    // Single copy: a second start hands the restore command over and ends.
    CSingleCopy single(InstanceRuntimeDir());
    // Stays null until the dialog exists, so an early restore command is ignored.
    CAnnouncerDlg* dlgPtr = nullptr;
    const CSingleCopy::Role role = single.Start(ID_TRAY_RESTORE, [&dlgPtr](int command) {
        // Only the restore command is taken from outside.
        if (command == ID_TRAY_RESTORE && dlgPtr) dlgPtr->OnCommand(ID_TRAY_RESTORE);
    });
    // Another copy received the restore command, so this one ends without error.
    if (role == CSingleCopy::Role::Delivered) return 0;
    if (role == CSingleCopy::Role::Unreached) {
        std::fprintf(stderr, "belvox: another copy is running but does not answer\n");
        return 1;
    }

    // SIGTERM and SIGINT end the program the way "Exit" does.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        struct sigaction sa {};
        sa.sa_handler = OnTerminationSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
    }

    AnnouncerParts parts;
    parts.capture = MakePcapCaptureBackend();
    parts.makeVoice = MakeVoice;
    parts.commandLine = commandLine;
    {
        CAnnouncerDlg dlg(std::move(parts));
        dlgPtr = &dlg;
        std::unique_ptr<QSocketNotifier> notifier;
        if (g_signalPipe[0] >= 0) {
            notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, &dlg, [&dlg] {
                char buf[16];
                // Reads up to 16 bytes so that queued signal bytes do not keep the notifier
                // firing.
                [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], buf, sizeof buf);
                dlg.OnCommand(ID_TRAY_EXIT);
            });
        }
        dlg.Create();
        QApplication::exec();
        // The notifier is dropped first, so its lambda cannot reach the dialog after it is
        // destroyed.
        notifier.reset();
        dlg.DestroyWindow();
        // Cleared before the dialog leaves scope so that a late restore command is not sent to it.
        dlgPtr = nullptr;
    }
    return 0;
}
