// Renders the main window (running, after a call), the About box and the
// options dialog into PNG files for the documentation:
//   belvox-shell-screenshots OUTPUT_FOLDER     (under a display, e.g. Xvfb)
// The capture back-end and the voice are stand-ins; the windows are the
// program's own.
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <cstdio>
#include <filesystem>

#include "res/Resource.h"
#include "shell/AboutDlg.h"
#include "shell/AnnouncerDlg.h"
#include "shell/OptionsDlg.h"
#include "shell/ProgramIcon.h"

namespace {

// Capture back-end that lists three fixed interfaces, opens any of them without error and starts
// no thread; it only keeps the sink so main can feed it a notice.
class CSampleCapture final : public ICaptureBackend {
public:
    // Set by StartThread and null until the dialog starts a capture, which main checks before use.
    std::shared_ptr<ICaptureSink> m_pSink;
    InterfaceListResult ListInterfaces() override {
        InterfaceListResult r;
        r.entries = {{"enp3s0", "enp3s0 - Intel Ethernet I219-V", std::nullopt},
                     {"wlp2s0", "wlp2s0 - Wireless", std::nullopt},
                     {"lo", "lo - Loopback device", std::nullopt}};
        return r;
    }
    std::optional<CaptureError> Open(std::size_t) override { return std::nullopt; }
    bool StartThread(std::shared_ptr<ICaptureSink> sink) override {
        m_pSink = std::move(sink);
        return true;
    }
    void RequestStop() override {}
    bool WaitForEnd(std::chrono::milliseconds) override { return true; }
};

// Its Speak does nothing, so rendering runs silently.
class CQuietVoice final : public ISpeechVoice {
public:
    void Speak(std::string_view) override {}
};

bool Save(QWidget& w, const QString& path) {
    // Handles pending events first, so layout and painting are done before grab captures the
    // widget.
    QApplication::processEvents();
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toUtf8().constData());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    // The output folder defaults to docs; mkpath also creates any missing parent folders.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(out);

    // mkdtemp replaces the X's in place, so the template must be a writable array, not a string
    // literal.
    char tmpl[] = "/tmp/belvox-shots-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    CDataFiles files(dir + "/belvox");
    // Settings and a one-entry phone book are saved first, so the window finds them in its data
    // files.
    files.SaveSettings(Settings{1, 1, 0});
    CallerTable book;
    auto mom = NewCallerRecord();
    SetRecordField(mom->szName, "Mom");
    SetRecordField(mom->szPhoneNumber, "5557771212");
    SetRecordField(mom->szSpeakText, "Mom is calling");
    book.push_back(std::move(mom));
    files.SavePhoneBook(book);

    auto capture = std::make_unique<CSampleCapture>();
    // A raw pointer is kept because the unique_ptr is moved into parts below.
    CSampleCapture* sample = capture.get();
    AnnouncerParts parts;
    parts.capture = std::move(capture);
    parts.makeVoice = [] { return std::make_unique<CQuietVoice>(); };
    parts.files = files;
    parts.commandLine = "/usr/bin/belvox";
    parts.now = [] { return std::time_t(1797453296); };  // a fixed evening
    bool ok = true;
    {
        CAnnouncerDlg dlg(std::move(parts));
        dlg.Create();
        auto notice = std::make_unique<CallNotice>();
        // The same number as the phone-book entry above.
        SetRecordField(notice->szCaller, "5557771212");
        SetRecordField(notice->szFromIP, "192.168.1.20");
        SetRecordField(notice->szToIP, "192.168.1.35");
        notice->nFromPort = 5060;
        notice->nToPort = 5062;
        // OnNotice is called as the capture thread would call it; sendPostedEvents then delivers
        // any events it posted before the grab.
        if (sample->m_pSink) sample->m_pSink->OnNotice(std::move(notice));
        QCoreApplication::sendPostedEvents();
        ok &= Save(dlg, out + "/main-window.png");

        CAboutDlg about;
        about.show();
        ok &= Save(about, out + "/about-box.png");

        COptionsDlg options;
        options.m_bSpeak = 1;
        options.m_bPopup = 1;
        // OnInitDialog then reads the temporary folder instead of the user's real autostart entry,
        // and without OK nothing is written.
        options.m_strAutostartDir = dir + "/autostart";
        // Called directly instead of DoModal, so the dialog shows without a nested event loop.
        options.OnInitDialog();
        options.show();
        ok &= Save(options, out + "/options-dialog.png");

        // The tray menu is captured only when the tray icon has one.
        if (QMenu* menu = dlg.TrayIcon().Menu()) {
            menu->popup(QPoint(100, 100));
            ok &= Save(*menu, out + "/tray-menu.png");
            menu->hide();
        }
        dlg.DestroyWindow();
    }
    // Runs after the block has destroyed the windows, so nothing still uses the data files when
    // they are deleted.
    std::filesystem::remove_all(dir);
    // Exit status 1 when any image failed to save.
    return ok ? 0 : 1;
}
