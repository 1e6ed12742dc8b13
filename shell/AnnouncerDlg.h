#pragma once
// The main window: capture controls, last-call panel, tray icon, and the
// owner of everything the program keeps while it runs (capture back-end and
// interface list, voice, tables, settings).
//
// Life: construct (the voice is made here) -> Create() (template, then
// OnInitDialog's steps, then shown unless start-minimised) -> the event loop
// -> DestroyWindow() (bounded tear-down; nothing is saved) -> destruction.

#include <QDialog>
#include <QIcon>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "announce/IncomingCall.h"
#include "announce/SpeechVoice.h"
#include "detect/Capture.h"
#include "records/CallerRecord.h"
#include "records/DataFiles.h"
#include "shell/StartupRules.h"
#include "shell/TrayIcon.h"

class QComboBox;
class QPushButton;
class CStatusPanel;
class CWindowCaptureSink;

// What the main window is built from. The program passes the real parts;
// tests pass fakes.
struct AnnouncerParts {
    std::unique_ptr<ICaptureBackend> capture;
    // Makes the voice; called once during construction (it may show the
    // voice's failure box before any window exists).
    std::function<std::unique_ptr<ISpeechVoice>()> makeVoice;
    CDataFiles files = CDataFiles::ForExecutable();
    std::string commandLine;  // arguments joined by spaces, program path first
    // Test seam: the delayed start's interval (30000 ms in the program).
    int autoStartMs = 30000;
    // Test seam: the bound of the tear-down's wait for the capture thread.
    std::chrono::milliseconds stopWait{5000};
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

class CAnnouncerDlg final : public QDialog, public IIncomingCallWindow {
    Q_OBJECT
public:
    explicit CAnnouncerDlg(AnnouncerParts parts, QWidget* pParent = nullptr);
    ~CAnnouncerDlg() override;

    // Builds the window from IDD_MAIN, runs OnInitDialog and shows the window
    // (held hidden in start-minimised mode).
    void Create();
    // The tear-down; safe to call more than once.
    void DestroyWindow();

    // Commands: 140 restore, 141 exit, 1/2 hide to the tray, 16 About box,
    // and the buttons 1001, 1002, 1007, 1008, 1009.
    void OnCommand(int id);

    // Handlers, public for the program's seams and for tests.
    void OnStart();
    void OnStop();
    void OnCaptureStopped();
    void OnOptions();
    void OnCallLog();
    void OnPhonebook();
    void OnSysCommand(int nID);
    void OnTimer(int nIDEvent);
    void OnSpeakText(const std::string& text);

    // IIncomingCallWindow
    void PopUp() override;
    void SetStatusText(const std::string& text) override;

    // Read access for tests and the program.
    bool AllowShow() const { return m_bAllowShow; }
    bool AutoStartPending() const { return m_AutoStart.isActive(); }
    bool CaptureThreadExists() const { return m_hCaptureThread != nullptr; }
    int Interface() const { return m_nInterface; }
    std::int32_t Speak() const { return m_bSpeak; }
    std::int32_t Popup() const { return m_bPopup; }
    const CallerTable& CallLog() const { return m_CallLog; }
    const CallerTable& PhoneBook() const { return m_PhoneBook; }
    CTrayIcon& TrayIcon() { return m_TrayIcon; }
    QString StatusText() const;

    void setVisible(bool visible) override;
    // OK and Cancel only hide the window into the tray.
    void accept() override;
    void reject() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool OnInitDialog();
    void ApplyControls();
    void SaveSettings();
    void FillInterfaceList();
    void OnIncomingCallEvent(std::unique_ptr<CallNotice> notice);

    AnnouncerParts m_Parts;

    // Members in the order the program's design gives them.
    QIcon m_hIcon;
    std::unique_ptr<ICaptureBackend> m_pCapture;  // owns the open capture handle
    std::vector<InterfaceEntry> m_pAllDevs;       // the interface list
    int m_nDevCount = 0;
    std::int32_t m_nInterface = -1;
    CStatusPanel* m_Status = nullptr;  // control 1003, owned by the window
    std::unique_ptr<ISpeechVoice> m_Voice;
    std::int32_t m_bSpeak = 1;
    std::int32_t m_bPopup = 1;
    bool m_bAllowShow = true;
    CTrayIcon m_TrayIcon;
    CallerTable m_CallLog;
    CallerTable m_PhoneBook;
    // The running capture thread's sink; set while capture runs or stops.
    std::shared_ptr<CWindowCaptureSink> m_hCaptureThread;

    CaptureControls m_Controls;
    QTimer m_AutoStart;  // IDT_AUTO_START
    QComboBox* m_pChooser = nullptr;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    bool m_bCreated = false;
    bool m_bDestroyed = false;
};
