#include "shell/AnnouncerDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <cstdio>
#include <mutex>

#include "res/Resource.h"
#include "shell/AboutDlg.h"
#include "shell/DialogBuilder.h"
#include "shell/Events.h"
#include "shell/MessageBox.h"
#include "shell/OptionsDlg.h"
#include "shell/StatusPanel.h"
#include "views/CallLogDlg.h"

// The capture thread's way to the window: posts events while attached. The
// window detaches it in its tear-down, so a thread that outlives the window
// never posts to a destroyed object; what it still reports is freed.
class CWindowCaptureSink final : public ICaptureSink {
public:
    explicit CWindowCaptureSink(QObject* target) : m_pTarget(target) {}
    void OnNotice(std::unique_ptr<CallNotice> notice) override {
        std::lock_guard lock(m_mutex);
        if (m_pTarget && notice)
            QCoreApplication::postEvent(m_pTarget, new CIncomingCallEvent(std::move(notice)));
    }
    void OnCaptureEnded() override {
        std::lock_guard lock(m_mutex);
        if (m_pTarget) QCoreApplication::postEvent(m_pTarget, new CSniffStoppedEvent);
    }
    void Detach() {
        std::lock_guard lock(m_mutex);
        m_pTarget = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_pTarget;
};

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

CAnnouncerDlg::CAnnouncerDlg(AnnouncerParts parts, QWidget* pParent)
    : QDialog(pParent), m_Parts(std::move(parts)) {
    m_pCapture = std::move(m_Parts.capture);
    // The voice comes first: its failure box appears before any window.
    if (m_Parts.makeVoice) m_Voice = m_Parts.makeVoice();
    m_hIcon = QApplication::windowIcon();
    m_bAllowShow = true;
    m_AutoStart.setSingleShot(true);
    connect(&m_AutoStart, &QTimer::timeout, this, [this] { OnTimer(IDT_AUTO_START); });
    SetMainWindowReceiver(this);
}

CAnnouncerDlg::~CAnnouncerDlg() {
    DestroyWindow();
    if (MainWindowReceiver() == this) SetMainWindowReceiver(nullptr);
}

void CAnnouncerDlg::Create() {
    if (m_bCreated) return;
    m_bCreated = true;
    BuildDialog(this, *FindDialogTemplate(IDD_MAIN),
                [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
                    if (c.id == IDC_STATUS) return new CStatusPanel(parent);
                    return nullptr;
                });
    m_pChooser = FindControlAs<QComboBox>(this, IDC_INTERFACE);
    m_pStart = FindControlAs<QPushButton>(this, IDC_START);
    m_pStop = FindControlAs<QPushButton>(this, IDC_STOP);
    m_Status = qobject_cast<CStatusPanel*>(FindControl(this, IDC_STATUS));
    for (int id : {IDC_START, IDC_STOP, IDC_OPTIONS, IDC_CALL_LOG, IDC_PHONEBOOK})
        connect(FindControlAs<QPushButton>(this, id), &QPushButton::clicked, this,
                [this, id] { OnCommand(id); });
    OnInitDialog();
    // The template is WS_VISIBLE: the window shows unless held hidden.
    show();
}

bool CAnnouncerDlg::OnInitDialog() {
    // 1. The dialog's controls exist (Create); m_Status is bound.
    // 2. The window menu's "About..." lives in the window's context menu.
    // 3. Window icons.
    setWindowIcon(m_hIcon);
    // 4. Capture state reset.
    m_hCaptureThread.reset();
    m_nInterface = -1;
    // 5. Stop disabled, status text.
    m_Controls = CaptureControls{};
    ApplyControls();
    // 6, 7. Settings, call log, phone book.
    Settings settings{m_bSpeak, m_bPopup, m_nInterface};
    m_Parts.files.LoadSettings(settings);
    m_bSpeak = settings.m_bSpeak;
    m_bPopup = settings.m_bPopup;
    m_nInterface = settings.m_nInterface;
    m_Parts.files.LoadCallLog(m_CallLog);
    m_Parts.files.LoadPhoneBook(m_PhoneBook);
    // 8. Interfaces.
    FillInterfaceList();
    // 9. Tray icon; the result is not examined.
    m_TrayIcon.Create(this, m_hIcon, "Belvox", [this](int command) { OnCommand(command); });
    // 10. Start-minimised test.
    if (IsStartMinimised(m_Parts.commandLine)) {
        // 11.
        m_bAllowShow = false;
        if (m_nInterface < 0 || m_nInterface >= m_nDevCount) {
            m_nInterface = -1;
            return true;
        }
        m_pChooser->setCurrentIndex(m_nInterface);
        m_AutoStart.start(m_Parts.autoStartMs);
        if (m_bSpeak && m_Voice) m_Voice->Speak(kSpeakAutoStart);
    } else {
        // 12.
        if (m_nInterface != -1) {
            if (m_nInterface < 0 || m_nInterface >= m_nDevCount) {
                m_nInterface = -1;
            } else {
                m_pChooser->setCurrentIndex(m_nInterface);
                OnStart();
            }
        }
        if (m_bSpeak && m_Voice) m_Voice->Speak(kSpeakRunning);
    }
    return true;  // 13.
}

void CAnnouncerDlg::FillInterfaceList() {
    InterfaceListResult list = m_pCapture ? m_pCapture->ListInterfaces() : InterfaceListResult{};
    m_pAllDevs = std::move(list.entries);
    if (list.error) {
        // The list stays empty; Start stays enabled but finds no selection.
        m_pAllDevs.clear();
        m_nDevCount = 0;
        if (!list.error->text.empty())
            ShowMessageBox(this, Q(list.error->text), Q(list.error->caption), list.error->icon);
        return;
    }
    for (const InterfaceEntry& e : m_pAllDevs) m_pChooser->addItem(Q(e.label));
    m_nDevCount = static_cast<int>(m_pAllDevs.size());
    if (m_nDevCount > 0) {
        m_pChooser->setCurrentIndex(0);
    } else {
        // A drop list shows its text through a single disabled entry.
        m_pChooser->addItem(QString::fromUtf8(kNoInterfacesText));
        m_pChooser->setCurrentIndex(0);
        m_Controls.NoInterfaces();
        ApplyControls();
    }
}

void CAnnouncerDlg::ApplyControls() {
    if (!m_pStart) return;
    m_pStart->setEnabled(m_Controls.startEnabled);
    m_pChooser->setEnabled(m_Controls.chooserEnabled);
    m_pStop->setEnabled(m_Controls.stopEnabled);
    m_pStop->setText(Q(m_Controls.stopCaption));
    SetStatusText(m_Controls.status);
}

void CAnnouncerDlg::SaveSettings() {
    m_Parts.files.SaveSettings(Settings{m_bSpeak, m_bPopup, m_nInterface});
}

void CAnnouncerDlg::OnStart() {
    if (m_hCaptureThread) return;
    // With no interfaces the chooser holds only its notice, not a selection.
    m_nInterface = m_nDevCount > 0 ? m_pChooser->currentIndex() : -1;
    if (m_nInterface < 0 || m_nInterface > m_nDevCount - 1) return;
    if (std::optional<CaptureError> error =
            m_pCapture->Open(static_cast<std::size_t>(m_nInterface))) {
        if (!error->text.empty())
            ShowMessageBox(this, Q(error->text), Q(error->caption), error->icon);
        // The box keeps its fixed text; libpcap's own reason goes to stderr.
        if (!error->detail.empty())
            std::fprintf(stderr, "belvox: %s\n", error->detail.c_str());
        return;
    }
    m_Controls.Started();
    ApplyControls();
    auto sink = std::make_shared<CWindowCaptureSink>(this);
    if (!m_pCapture->StartThread(sink)) {
        // No thread: back to idle rather than showing a capture that does not run.
        sink->Detach();
        m_Controls.Ended();
        ApplyControls();
        return;
    }
    m_hCaptureThread = std::move(sink);
    SaveSettings();
}

void CAnnouncerDlg::OnStop() {
    if (m_pCapture) m_pCapture->RequestStop();
    m_Controls.StopRequested();
    ApplyControls();
    m_nInterface = -1;
    SaveSettings();
}

void CAnnouncerDlg::OnCaptureStopped() {
    m_Controls.Ended();
    ApplyControls();
    if (m_hCaptureThread) m_hCaptureThread->Detach();
    m_hCaptureThread.reset();
}

void CAnnouncerDlg::OnTimer(int nIDEvent) {
    if (nIDEvent != IDT_AUTO_START) return;
    m_AutoStart.stop();
    OnStart();
}

void CAnnouncerDlg::OnCommand(int id) {
    switch (id) {
        case ID_TRAY_RESTORE:
            m_bAllowShow = true;
            m_AutoStart.stop();
            m_TrayIcon.RestoreFromTray(false);
            break;
        case ID_TRAY_EXIT:
            QCoreApplication::exit(0);
            break;
        case IDOK:
        case IDCANCEL:
            // Closing only hides the window into the tray.
            m_TrayIcon.MinimizeToTray(false);
            break;
        case ID_SYS_ABOUT:
            OnSysCommand(ID_SYS_ABOUT);
            break;
        case IDC_START:
            OnStart();
            break;
        case IDC_STOP:
            OnStop();
            break;
        case IDC_OPTIONS:
            OnOptions();
            break;
        case IDC_CALL_LOG:
            OnCallLog();
            break;
        case IDC_PHONEBOOK:
            OnPhonebook();
            break;
        default:
            break;
    }
}

void CAnnouncerDlg::OnSysCommand(int nID) {
    if ((nID & 0xFFF0) == ID_SYS_ABOUT) {
        CAboutDlg about;
        about.DoModal();
    }
}

void CAnnouncerDlg::OnOptions() {
    COptionsDlg dlg;
    dlg.m_bSpeak = m_bSpeak;
    dlg.m_bPopup = m_bPopup;
    if (dlg.DoModal() == IDOK) {
        m_bSpeak = dlg.m_bSpeak;
        m_bPopup = dlg.m_bPopup;
        SaveSettings();
    }
}

void CAnnouncerDlg::OnCallLog() {
    // Title "Incoming Call Log", the call log, view 0; never saves.
    ShowCallLog(this, m_CallLog);
}

void CAnnouncerDlg::OnPhonebook() {
    // Title "PhoneBook", the phone book, view 1; saved after IDOK only.
    ShowPhoneBook(this, m_PhoneBook, [this] { m_Parts.files.SavePhoneBook(m_PhoneBook); });
}

void CAnnouncerDlg::OnSpeakText(const std::string& text) {
    if (m_Voice) m_Voice->Speak(text);
}

void CAnnouncerDlg::OnIncomingCallEvent(std::unique_ptr<CallNotice> notice) {
    const Settings settings{m_bSpeak, m_bPopup, m_nInterface};
    struct SilentVoice final : ISpeechVoice {
        void Speak(std::string_view) override {}
    } silent;
    IncomingCallContext context{
        m_PhoneBook, m_CallLog,
        settings,    m_Voice ? *m_Voice : static_cast<ISpeechVoice&>(silent),
        *this,       m_Parts.files,
        m_Parts.now};
    OnIncomingCall(std::move(notice), context);
}

void CAnnouncerDlg::PopUp() {
    // Held hidden in start-minimised mode: setVisible refuses to show.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void CAnnouncerDlg::SetStatusText(const std::string& text) {
    if (m_Status) m_Status->setText(Q(text));
}

QString CAnnouncerDlg::StatusText() const {
    return m_Status ? m_Status->text() : QString();
}

void CAnnouncerDlg::setVisible(bool visible) {
    // Nothing shows the window until the restore command allows it.
    if (visible && !m_bAllowShow) return;
    QDialog::setVisible(visible);
}

bool CAnnouncerDlg::event(QEvent* e) {
    switch (static_cast<int>(e->type())) {
        case WM_SPEAK_TEXT:
            OnSpeakText(static_cast<CSpeakTextEvent*>(e)->Text());
            return true;
        case WM_INCOMING_CALL:
            OnIncomingCallEvent(static_cast<CIncomingCallEvent*>(e)->TakeNotice());
            return true;
        case WM_SNIFF_STOP:
            OnCaptureStopped();
            return true;
        default:
            return QDialog::event(e);
    }
}

void CAnnouncerDlg::closeEvent(QCloseEvent* e) {
    e->ignore();
    OnCommand(IDCANCEL);
}

void CAnnouncerDlg::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !qobject_cast<QPushButton*>(focusWidget())) {
        // Enter outside a push button is the dialog's OK: hide to the tray.
        OnCommand(IDOK);
        return;
    }
    QDialog::keyPressEvent(e);  // Escape -> reject()
}

void CAnnouncerDlg::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu;
    QAction* about = menu.addAction(QStringLiteral("About..."));
    if (menu.exec(e->globalPos()) == about) OnCommand(ID_SYS_ABOUT);
}

void CAnnouncerDlg::accept() {
    OnCommand(IDOK);
}
void CAnnouncerDlg::reject() {
    OnCommand(IDCANCEL);
}

void CAnnouncerDlg::DestroyWindow() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    m_AutoStart.stop();
    // 1. The icon leaves the notification area.
    m_TrayIcon.RemoveIcon();
    // 2. The interface list.
    m_pAllDevs.clear();
    // 3. Stop a capture thread and wait for it, bounded.
    if (m_hCaptureThread && m_pCapture) {
        m_pCapture->RequestStop();
        m_pCapture->WaitForEnd(m_Parts.stopWait);
    }
    if (m_hCaptureThread) m_hCaptureThread->Detach();
    m_hCaptureThread.reset();
    // 4. Records, call log first; nothing is saved.
    m_CallLog.clear();
    m_PhoneBook.clear();
    // 5. The window goes away.
    QDialog::setVisible(false);
}
