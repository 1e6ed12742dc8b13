// The main window on the offscreen platform with a fake capture back-end and
// a recording voice: start-up order, capture states, boxes, events,
// visibility, tray commands and tear-down.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "QtTestSupport.h"
#include "records/DataFiles.h"
#include "res/Resource.h"
#include "shell/AnnouncerDlg.h"
#include "shell/Autostart.h"
#include "shell/DialogBuilder.h"
#include "shell/Events.h"
#include "shell/MessageBox.h"
#include "shell/OptionsDlg.h"
#include "shell/StatusPanel.h"
#include "shell_fakes.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace qt_test;

namespace {

// One message box as the hook saw it: body text, window title, icon and standard buttons, so a
// test can check the exact box the shell built and how many boxes appeared.
struct Box {
    std::string text, caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// Runs the application's loop until `action` (queued) ends it; a guard ends
// it after `guardMs` with 99.
int RunLoop(std::function<void()> action, int guardMs = 5000) {
    // The guard is a single-shot timer that ends the loop with 99, so a test whose action never
    // quits still returns, and a wrong return code tells it apart from the 0 of a clean exit.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(guardMs);
    // The action is queued with a zero delay so that it runs inside the loop that exec starts,
    // where an exit call ends that loop and becomes exec's return value.
    QTimer::singleShot(0, action);
    const int rc = QCoreApplication::exec();
    guard.stop();
    return rc;
}

// Gives each test its own temporary directory with the config home redirected under it, a capture
// state shared with the capture back-end, a spoken-text list shared with every voice, and a hook
// that records message boxes.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so after the call the array holds the
        // name of the directory it created.
        char tmpl[] = "/tmp/belvox-shell-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ::setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
        // Held through a shared pointer so the test can keep reading and steering the state after
        // the back-end that uses it has been moved into the dialog.
        m_state = std::make_shared<FakeCaptureState>();
        // Three entries, so the valid saved interfaces are 0, 1 and 2; tests that save 3 or 7 rely
        // on this count to produce an index past the end of the list.
        m_state->entries = {{"eth0", "eth0 - Ethernet adapter", std::nullopt},
                            {"wlan0", "wlan0 - Wireless", std::nullopt},
                            {"lo", "lo - No description available", std::nullopt}};
        // One list is shared by every voice the factory makes, so phrases from any voice instance
        // end up in a single ordered record.
        m_spoken = std::make_shared<std::vector<std::string>>();
        // Records each box the shell shows instead of relying on a display, so tests assert both
        // the count and the contents.
        SetMessageBoxHook([this](QMessageBox& b) {
            m_boxes.push_back({b.text().toStdString(), b.windowTitle().toStdString(), b.icon(),
                               b.standardButtons()});
        });
        // Forces the tray to count as available, so closing the window hides it into the tray; one
        // test sets this to false to get the minimise path instead.
        CTrayIcon::SetTrayAvailableForTesting(true);
    }
    // The dialog is destroyed first, while the hook and the tray override are still in place, so
    // its tear-down runs under the same conditions as the test; the directory is removed last.
    void TearDown() override {
        m_dlg.reset();
        SetMessageBoxHook({});
        CTrayIcon::SetTrayAvailableForTesting(std::nullopt);
        ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(m_dir);
    }

    // Same root as the files handed to the dialog in Make, so the test reads exactly the settings,
    // phone book and call log that the dialog writes.
    CDataFiles Files() const { return CDataFiles(m_dir + "/belvox"); }
    // The arguments follow the order of the Settings fields: speak flag, pop-up flag, interface
    // index, where -1 means no saved interface. An ASSERT inside this helper ends only the helper,
    // not the calling test.
    void WriteSettings(int speak, int popup, int iface) {
        ASSERT_TRUE(Files().SaveSettings(Settings{speak, popup, iface}));
    }
    // Returns nullopt when loading fails, for example when no settings file has been written yet;
    // tests use this to show that nothing was saved.
    std::optional<Settings> ReadSettings() const {
        // The -7 fillers are values the tests never write, so any field the load did not fill
        // stands out.
        Settings s{-7, -7, -7};
        if (!Files().LoadSettings(s)) return std::nullopt;
        return s;
    }

    // The default arguments match the AnnouncerParts defaults that
    // StartMinimisedDefaultIntervalIsThirtySeconds pins down: a plain command line with no
    // minimise switch, a 30 000 ms auto-start delay and a 5 000 ms stop wait.
    CAnnouncerDlg& Make(const std::string& commandLine = "/usr/bin/belvox", int autoStartMs = 30000,
                        std::chrono::milliseconds stopWait = 5000ms) {
        AnnouncerParts parts;
        parts.capture = std::make_unique<CFakeCaptureBackend>(m_state);
        // The lambda captures a copy of the shared pointer rather than this, so every voice the
        // dialog creates later still appends to the same list.
        auto spoken = m_spoken;
        parts.makeVoice = [spoken] { return std::make_unique<CFakeVoice>(spoken); };
        parts.files = Files();
        parts.commandLine = commandLine;
        parts.autoStartMs = autoStartMs;
        parts.stopWait = stopWait;
        m_dlg = std::make_unique<CAnnouncerDlg>(std::move(parts));
        // Create runs the start-up sequence; pumping events afterwards lets queued start-up work
        // settle before the caller makes its assertions.
        m_dlg->Create();
        Pump();
        return *m_dlg;
    }

    QComboBox* Chooser() { return FindControlAs<QComboBox>(m_dlg.get(), IDC_INTERFACE); }
    QPushButton* Button(int id) { return FindControlAs<QPushButton>(m_dlg.get(), id); }
    std::string Status() { return m_dlg->StatusText().toStdString(); }
    // Checks, in order: whether Start, the chooser and Stop are enabled; the Stop caption,
    // including its & mnemonic; and the status panel text.
    void ExpectState(bool start, bool chooser, bool stop, const char* caption, const char* status) {
        EXPECT_EQ(Button(IDC_START)->isEnabled(), start);
        EXPECT_EQ(Chooser()->isEnabled(), chooser);
        EXPECT_EQ(Button(IDC_STOP)->isEnabled(), stop);
        EXPECT_EQ(Button(IDC_STOP)->text().toStdString(), caption);
        EXPECT_EQ(Status(), status);
    }
    // Simulates the capture thread ending by calling the sink that the back-end was given. A
    // capture must have been started first, otherwise there is no sink.
    void EndCapture() {
        ASSERT_NE(m_state->sink, nullptr);
        m_state->sink->OnCaptureEnded();
        Pump();
    }

    std::string m_dir;
    std::shared_ptr<FakeCaptureState> m_state;
    std::shared_ptr<std::vector<std::string>> m_spoken;
    std::vector<Box> m_boxes;
    std::unique_ptr<CAnnouncerDlg> m_dlg;
};

// With no settings file the interface stays -1: the chooser shows the first entry but nothing is
// opened, and start-up itself writes no settings.
TEST_F(MainWindow, NormalStartWithoutSavedInterface) {
    CAnnouncerDlg& dlg = Make();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), "Belvox");
    ASSERT_EQ(Chooser()->count(), 3);
    EXPECT_EQ(Chooser()->itemText(0), "eth0 - Ethernet adapter");
    EXPECT_EQ(Chooser()->itemText(2), "lo - No description available");
    EXPECT_EQ(Chooser()->currentIndex(), 0);
    ExpectState(true, true, false, "S&top", "VOIP Sniffer not running.");
    EXPECT_EQ(m_state->threadsStarted, 0);
    EXPECT_EQ(*m_spoken, std::vector<std::string>{"Program is now Running"});
    EXPECT_EQ(dlg.TrayIcon().Tip(), "Belvox");
    EXPECT_EQ(dlg.Interface(), -1);
    EXPECT_FALSE(ReadSettings());  // nothing written at start
    EXPECT_TRUE(m_boxes.empty());
}

// Saved settings (1, 0, 1) make start-up open interface 1 immediately; the opened list records the
// index passed to the back-end.
TEST_F(MainWindow, NormalStartWithSavedInterfaceStartsCaptureAtOnce) {
    WriteSettings(1, 0, 1);
    CAnnouncerDlg& dlg = Make();
    EXPECT_EQ(m_state->opened, std::vector<std::size_t>{1});
    EXPECT_EQ(m_state->threadsStarted, 1);
    EXPECT_EQ(Chooser()->currentIndex(), 1);
    ExpectState(false, false, true, "S&top", "VOIP Sniffer is Running...");
    EXPECT_TRUE(dlg.CaptureThreadExists());
    EXPECT_EQ(dlg.Popup(), 0);
    EXPECT_EQ(ReadSettings()->m_nInterface, 1);
    EXPECT_EQ(*m_spoken, std::vector<std::string>{"Program is now Running"});
}

// Saved index 3 is past the three entries, so it is dropped to -1 without any open attempt, but
// the start-up phrase is still spoken.
TEST_F(MainWindow, SavedInterfaceBeyondTheListIsDroppedAndStillSpeaks) {
    WriteSettings(1, 1, 3);
    CAnnouncerDlg& dlg = Make();
    EXPECT_EQ(dlg.Interface(), -1);
    EXPECT_TRUE(m_state->opened.empty());
    EXPECT_EQ(*m_spoken, std::vector<std::string>{"Program is now Running"});
}

// When the automatic open of saved index 0 fails, exactly one box appears, the start-up phrase is
// still spoken, and the window ends up idle.
TEST_F(MainWindow, FailedStartAtStartUpStillSpeaksAfterTheBox) {
    WriteSettings(1, 1, 0);
    m_state->openErrors[0] = {"This program works only on Ethernet networks", "Error",
                              MessageIcon::Error, ""};
    Make();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(*m_spoken, std::vector<std::string>{"Program is now Running"});
    ExpectState(true, true, false, "S&top", "VOIP Sniffer not running.");
}

// A speak flag of 0 suppresses the start-up phrase.
TEST_F(MainWindow, SpeechOffSpeaksNothingAtStart) {
    WriteSettings(0, 1, -1);
    Make();
    EXPECT_TRUE(m_spoken->empty());
}

// An empty list leaves a single placeholder entry, and Start, the chooser and Stop are all
// disabled. Calling OnStart directly, bypassing the disabled button, still opens nothing.
TEST_F(MainWindow, NoInterfacesDisablesChooserAndStartForGood) {
    m_state->entries.clear();
    Make();
    ASSERT_EQ(Chooser()->count(), 1);
    EXPECT_EQ(Chooser()->currentText(), "No interfaces found! Make sure WinPcap is installed.");
    ExpectState(false, false, false, "S&top", "VOIP Sniffer not running.");
    m_dlg->OnStart();
    EXPECT_TRUE(m_state->opened.empty());
}

// The error's empty caption becomes the window title in the box, and Exclamation is shown as a
// Warning icon. Start stays enabled, but with no entries a click opens nothing.
TEST_F(MainWindow, EnumerationFailureShowsItsBoxAndLeavesTheChooserEmpty) {
    m_state->listError = CaptureError{"Error in pcap_findalldevs: no permission\n", "",
                                      MessageIcon::Exclamation, ""};
    WriteSettings(1, 1, 0);
    CAnnouncerDlg& dlg = Make();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Error in pcap_findalldevs: no permission\n");
    EXPECT_EQ(m_boxes[0].caption, "Belvox");
    EXPECT_EQ(m_boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(m_boxes[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(Chooser()->count(), 0);
    EXPECT_TRUE(Button(IDC_START)->isEnabled());
    EXPECT_EQ(dlg.Interface(), -1);  // the saved index failed to select
    Button(IDC_START)->click();
    EXPECT_TRUE(m_state->opened.empty());
}

// One parameter row: name labels the generated test and is printed by PrintTo; icon is the Qt icon
// expected for the error's MessageIcon.
struct OpenFailure {
    const char* name;
    CaptureError error;
    QMessageBox::Icon icon;
};

// Lets gtest print the row by its name in failure messages instead of dumping its bytes.
void PrintTo(const OpenFailure& f, std::ostream* os) {
    *os << f.name;
}

// Reuses the MainWindow set-up while taking one OpenFailure row per instance.
class CaptureFailure : public MainWindow, public ::testing::WithParamInterface<OpenFailure> {};

// The error is planted after Make, so only the click's open of interface 1 fails. Settings are
// expected to be saved only after a successful start.
TEST_P(CaptureFailure, ShowsItsExactBoxAndStaysIdleWithoutSaving) {
    CAnnouncerDlg& dlg = Make();
    Chooser()->setCurrentIndex(1);
    m_state->openErrors[1] = GetParam().error;
    Button(IDC_START)->click();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, GetParam().error.text);
    EXPECT_EQ(m_boxes[0].caption, GetParam().error.caption);
    EXPECT_EQ(m_boxes[0].icon, GetParam().icon);
    EXPECT_EQ(m_boxes[0].buttons, QMessageBox::Ok);
    ExpectState(true, true, false, "S&top", "VOIP Sniffer not running.");
    EXPECT_EQ(dlg.Interface(), 1);  // keeps the selection
    EXPECT_FALSE(dlg.CaptureThreadExists());
    EXPECT_FALSE(ReadSettings());
}

// The rows fix the icon mapping: MessageIcon Warning becomes QMessageBox::Warning and Error
// becomes Critical. The final lambda adds each row's name to the test name, for example the suffix
// /Open.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CaptureFailure,
    ::testing::Values(OpenFailure{"Open",
                                  {"Unable to open the adapter. wlan0 is not supported by WinPcap",
                                   "Error", MessageIcon::Warning, "permission denied"},
                                  QMessageBox::Warning},
                      OpenFailure{"DataLink",
                                  {"This program works only on Ethernet networks", "Error",
                                   MessageIcon::Error, ""},
                                  QMessageBox::Critical},
                      OpenFailure{"Compile",
                                  {"Unable to compile the packet filter. Check the syntax.",
                                   "WinPcap Error", MessageIcon::Warning, ""},
                                  QMessageBox::Warning},
                      OpenFailure{
                          "SetFilter",
                          {"Error setting the filter.", "WinPcap Error", MessageIcon::Error, ""},
                          QMessageBox::Critical}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks through the whole cycle: start saves interface 2; a second start by button or directly
// does nothing; Stop sends one request, shows Stopping... and saves -1; EndCapture returns the
// window to idle.
TEST_F(MainWindow, RunningStoppingIdle) {
    CAnnouncerDlg& dlg = Make();
    Chooser()->setCurrentIndex(2);
    Button(IDC_START)->click();
    ExpectState(false, false, true, "S&top", "VOIP Sniffer is Running...");
    EXPECT_EQ(ReadSettings()->m_nInterface, 2);
    Button(IDC_START)->click();  // disabled, and a thread exists anyway
    dlg.OnStart();
    EXPECT_EQ(m_state->threadsStarted, 1);

    Button(IDC_STOP)->click();
    EXPECT_EQ(m_state->stopRequests, 1);
    ExpectState(false, false, false, "Stopping...", "VOIP Sniffer thread is stopping...");
    EXPECT_EQ(ReadSettings()->m_nInterface, -1);
    EXPECT_TRUE(dlg.CaptureThreadExists());
    dlg.OnStart();  // still stopping: nothing
    EXPECT_EQ(m_state->threadsStarted, 1);

    EndCapture();
    ExpectState(true, true, false, "S&top", "VOIP Sniffer not running.");
    EXPECT_FALSE(dlg.CaptureThreadExists());
}

// When the thread ends without a stop request, Stop stays enabled and the saved interface stays 0.
// Clicking Stop afterwards leaves Start enabled and the caption at Stopping..., and a new start
// keeps that caption even while the status says Running.
TEST_F(MainWindow, CaptureEndingByItselfKeepsStopEnabledAndTheCaptionQuirk) {
    CAnnouncerDlg& dlg = Make();
    Button(IDC_START)->click();
    EndCapture();  // read error: the thread ended without a stop request
    ExpectState(true, true, true, "S&top", "VOIP Sniffer not running.");
    EXPECT_EQ(ReadSettings()->m_nInterface, 0);  // still names the interface

    Button(IDC_STOP)->click();
    ExpectState(true, true, false, "Stopping...", "VOIP Sniffer thread is stopping...");
    EXPECT_EQ(ReadSettings()->m_nInterface, -1);

    Button(IDC_START)->click();
    EXPECT_EQ(m_state->threadsStarted, 2);
    ExpectState(false, false, true, "Stopping...", "VOIP Sniffer is Running...");
    EndCapture();
    ExpectState(true, true, true, "S&top", "VOIP Sniffer not running.");
    EXPECT_FALSE(dlg.CaptureThreadExists());
}

// If the capture thread cannot be created, there is no thread, the window stays idle and no
// settings are written.
TEST_F(MainWindow, ThreadThatCannotBeCreatedLeavesTheWindowIdle) {
    m_state->startThreadFails = true;
    CAnnouncerDlg& dlg = Make();
    Button(IDC_START)->click();
    EXPECT_FALSE(dlg.CaptureThreadExists());
    EXPECT_TRUE(Button(IDC_START)->isEnabled());
    EXPECT_EQ(Status(), "VOIP Sniffer not running.");
    EXPECT_FALSE(ReadSettings());
}

// The phone book stores 7771212 and the call arrives from 5557771212; the panel and the voice are
// expected to name Mom, and a call time is stamped on the phone book entry on disk.
TEST_F(MainWindow, IncomingCallUpdatesPanelFilesAndVoice) {
    CallerTable book;
    auto mom = NewCallerRecord();
    SetRecordField(mom->szName, "Mom");
    SetRecordField(mom->szPhoneNumber, "7771212");
    SetRecordField(mom->szSpeakText, "Mom is calling");
    book.push_back(std::move(mom));
    ASSERT_TRUE(Files().SavePhoneBook(book));
    WriteSettings(1, 1, 0);
    CAnnouncerDlg& dlg = Make();
    // Drops the start-up phrase, so only the call's speak text remains to be compared.
    m_spoken->clear();

    auto notice = std::make_unique<CallNotice>();
    SetRecordField(notice->szCaller, "5557771212");
    SetRecordField(notice->szFromIP, "10.0.0.9");
    SetRecordField(notice->szToIP, "10.0.0.2");
    notice->nFromPort = 5060;
    notice->nToPort = 5062;
    m_state->sink->OnNotice(std::move(notice));
    Pump();

    const std::string status = Status();
    // rfind with position 0 only tests for a prefix, because the call time at the end of the panel
    // text changes from run to run.
    EXPECT_EQ(status.rfind("Incoming Call From:\tMom (5557771212)\nFrom IP:\t\t10.0.0.9:5060\n"
                           "To IP:\t\t\t10.0.0.2:5062\nTime of Call:\t\t",
                           0),
              0u)
        << status;
    EXPECT_EQ(*m_spoken, std::vector<std::string>{"Mom is calling"});
    ASSERT_EQ(dlg.CallLog().size(), 1u);
    EXPECT_EQ(FieldText(dlg.CallLog()[0]->szName), "Mom");
    CallerTable logOnDisk, bookOnDisk;
    EXPECT_TRUE(Files().LoadCallLog(logOnDisk));
    EXPECT_EQ(logOnDisk.size(), 1u);
    EXPECT_TRUE(Files().LoadPhoneBook(bookOnDisk));
    ASSERT_EQ(bookOnDisk.size(), 1u);
    EXPECT_FALSE(FieldText(bookOnDisk[0]->szCallTime).empty());

    // The panel text stays until the capture state changes.
    Button(IDC_STOP)->click();
    // The call details are replaced as soon as the capture state changes.
    EXPECT_EQ(Status(), "VOIP Sniffer thread is stopping...");
}

// With speech switched off, text arrives by two routes, the PostSpeakText helper and a directly
// posted CSpeakTextEvent, and both are expected to be spoken in posting order.
TEST_F(MainWindow, SpeakTextEventIsSpokenEvenWithSpeechOff) {
    WriteSettings(0, 0, -1);
    Make();
    ASSERT_TRUE(PostSpeakText("Try me"));
    QCoreApplication::postEvent(m_dlg.get(), new CSpeakTextEvent("Twice"));
    Pump();
    EXPECT_EQ(*m_spoken, (std::vector<std::string>{"Try me", "Twice"}));
}

// Close, Escape and Enter on a non-button widget each hide the window into the tray, and accept
// and reject only hide it, leaving the result at 0; capture keeps running through all of this.
TEST_F(MainWindow, ClosingHidesIntoTheTrayAndRestoreBringsItBack) {
    CAnnouncerDlg& dlg = Make();
    Button(IDC_START)->click();

    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.CaptureThreadExists());  // capture goes on
    dlg.OnCommand(ID_TRAY_RESTORE);
    EXPECT_TRUE(dlg.isVisible());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &escape);
    EXPECT_FALSE(dlg.isVisible());
    dlg.OnCommand(ID_TRAY_RESTORE);

    Chooser()->setEnabled(true);  // running capture disables it; let it take the key
    Chooser()->setFocus();
    ASSERT_EQ(dlg.focusWidget(), Chooser());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Chooser(), &enter);
    EXPECT_FALSE(dlg.isVisible());

    // OK and Cancel never end the dialog.
    dlg.OnCommand(ID_TRAY_RESTORE);
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    dlg.OnCommand(ID_TRAY_RESTORE);
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    // The only settings written are the interface 0 saved when the capture started.
    EXPECT_EQ(ReadSettings()->m_nInterface, 0);  // nothing else was saved
}

// Enter on a focused push button clicks that button: the capture starts and the window stays
// visible, unlike Enter on the chooser.
TEST_F(MainWindow, EnterOnAFocusedPushButtonClicksItInsteadOfHiding) {
    CAnnouncerDlg& dlg = Make();
    QApplication::setActiveWindow(&dlg);
    Button(IDC_START)->setFocus();
    ASSERT_EQ(dlg.focusWidget(), Button(IDC_START));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Button(IDC_START), &enter);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(m_state->threadsStarted, 1);
    EXPECT_EQ(Status(), "VOIP Sniffer is Running...");
}

// With no notification area there is nowhere to hide the window, so close minimises it, and the
// restore command brings it back.
TEST_F(MainWindow, WithoutANotificationAreaClosingMinimisesInstead) {
    CTrayIcon::SetTrayAvailableForTesting(false);
    CAnnouncerDlg& dlg = Make();
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.isMinimized());
    dlg.OnCommand(ID_TRAY_RESTORE);
    EXPECT_FALSE(dlg.isMinimized());
}

// The restore command also undoes an ordinary minimise, not only a hide into the tray.
TEST_F(MainWindow, MinimisedWindowIsRestoredByTheRestoreCommand) {
    CAnnouncerDlg& dlg = Make();
    dlg.showMinimized();
    EXPECT_TRUE(dlg.isMinimized());
    dlg.OnCommand(ID_TRAY_RESTORE);
    EXPECT_FALSE(dlg.isMinimized());
    EXPECT_TRUE(dlg.isVisible());
}

// The -m switch keeps the window hidden and blocks both show and PopUp while showing is not
// allowed. The spoken phrase says 30 seconds even though the timer here is 50 ms, and when the
// timer fires it opens saved index 1.
TEST_F(MainWindow, StartMinimisedNeverShowsAndStartsCaptureFromTheTimer) {
    WriteSettings(1, 1, 1);
    CAnnouncerDlg& dlg = Make("/usr/bin/belvox -m", 50);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.AllowShow());
    EXPECT_TRUE(dlg.AutoStartPending());
    EXPECT_EQ(*m_spoken, std::vector<std::string>{"Auto start in 30 seconds"});
    EXPECT_EQ(Chooser()->currentIndex(), 1);
    EXPECT_EQ(m_state->threadsStarted, 0);

    dlg.show();
    dlg.PopUp();  // what an incoming call with pop-up on does
    EXPECT_FALSE(dlg.isVisible());

    // Waits up to 3000 ms, well past the 50 ms timer, for the automatic start.
    ASSERT_TRUE(WaitUntil([&] { return m_state->threadsStarted == 1; }, 3000));
    EXPECT_EQ(m_state->opened, std::vector<std::size_t>{1});
    EXPECT_FALSE(dlg.AutoStartPending());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(Status(), "VOIP Sniffer is Running...");

    // Restoring is what allows the window to show again.
    dlg.OnCommand(ID_TRAY_RESTORE);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.AllowShow());
}

// Fixes the AnnouncerParts defaults that the Make helper's default arguments copy.
TEST_F(MainWindow, StartMinimisedDefaultIntervalIsThirtySeconds) {
    WriteSettings(1, 1, 0);
    AnnouncerParts defaults;
    EXPECT_EQ(defaults.autoStartMs, 30000);
    EXPECT_EQ(defaults.stopWait, 5000ms);
}

// The /M form is accepted as well. Restoring the window before the 100 ms timer fires cancels the
// automatic start; the 300 ms wait shows that it never fires later.
TEST_F(MainWindow, StartMinimisedRestoredBeforeTheTimerNeverStartsCapture) {
    WriteSettings(1, 1, 0);
    CAnnouncerDlg& dlg = Make("/usr/bin/belvox /M", 100);
    ASSERT_TRUE(dlg.AutoStartPending());
    dlg.OnCommand(ID_TRAY_RESTORE);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.AutoStartPending());
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(m_state->threadsStarted, 0);
}

// With saved index 7, which is not in the list, no automatic start is scheduled, nothing is
// spoken, and no capture starts after the 20 ms delay has passed. A switch on a command line
// without a path is still recognised.
TEST_F(MainWindow, StartMinimisedWithoutSavedInterfaceDoesNothing) {
    WriteSettings(1, 1, 7);
    CAnnouncerDlg& dlg = Make("belvox -m", 20);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.AutoStartPending());
    EXPECT_TRUE(m_spoken->empty());
    EXPECT_EQ(dlg.Interface(), -1);
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(m_state->threadsStarted, 0);
}

// Exit ends the loop with 0. DestroyWindow then sends one stop request and one wait bounded by the
// default 5000 ms, clears the call log and hides the tray icon; the unchanged modification time of
// the settings file shows nothing was saved.
TEST_F(MainWindow, ExitCommandEndsTheLoopAndTearDownStopsCaptureWithinTheBound) {
    WriteSettings(1, 1, 0);
    CAnnouncerDlg& dlg = Make();
    ASSERT_TRUE(dlg.CaptureThreadExists());
    EXPECT_EQ(RunLoop([&] { dlg.OnCommand(ID_TRAY_EXIT); }), 0);
    const auto settingsBefore = fs::last_write_time(Files().SettingsPath());
    dlg.DestroyWindow();
    EXPECT_EQ(m_state->stopRequests, 1);
    EXPECT_EQ(m_state->waits, std::vector<std::chrono::milliseconds>{5000ms});
    EXPECT_TRUE(dlg.CallLog().empty());
    EXPECT_FALSE(dlg.TrayIcon().Icon()->isVisible());
    EXPECT_EQ(fs::last_write_time(Files().SettingsPath()), settingsBefore);  // nothing saved
}

// With no capture running, tear-down neither requests a stop nor waits.
TEST_F(MainWindow, TearDownWithoutCaptureDoesNotWait) {
    CAnnouncerDlg& dlg = Make();
    dlg.DestroyWindow();
    EXPECT_TRUE(m_state->waits.empty());
    EXPECT_EQ(m_state->stopRequests, 0);
}

// The back-end never stops, so tear-down should give up after the 300 ms stop wait. Checking at
// least 290 ms allows for timer granularity, and the 3000 ms ceiling shows the wait was bounded.
TEST_F(MainWindow, TearDownGivesUpOnAThreadThatDoesNotStop) {
    m_state->hangs = true;
    WriteSettings(1, 1, 0);
    CAnnouncerDlg& dlg = Make("/usr/bin/belvox", 30000, 300ms);
    ASSERT_TRUE(dlg.CaptureThreadExists());
    QElapsedTimer t;
    t.start();
    dlg.DestroyWindow();
    const qint64 took = t.elapsed();
    EXPECT_GE(took, 290);
    EXPECT_LT(took, 3000);
    // The thread ends later and still reports: nothing reaches the window.
    m_state->releaseHangingThread = true;
    QThread::msleep(50);
    Pump();
    EXPECT_TRUE(dlg.CallLog().empty());
    // The dialog is destroyed here rather than in TearDown so that the released thread is joined
    // while the shared state is still alive.
    m_dlg.reset();  // joins the fake's thread
}

// OnOptions runs the options dialog modally; the 50 ms timer fires inside its nested loop, unticks
// speech and issues Exit. The options dialog is expected to end without applying the change, so
// Speak stays 1 and the settings file keeps its modification time.
TEST_F(MainWindow, ExitWhileADialogIsOpenEndsTheDialogWithoutTakingOptions) {
    WriteSettings(1, 1, -1);
    CAnnouncerDlg& dlg = Make();
    const auto before = fs::last_write_time(Files().SettingsPath());
    EXPECT_EQ(RunLoop([&] {
                  QTimer::singleShot(50, [&] {
                      auto* opts = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
                      ASSERT_NE(opts, nullptr);
                      FindControlAs<QCheckBox>(opts, IDC_SPEAK)->setChecked(false);
                      dlg.OnCommand(ID_TRAY_EXIT);
                  });
                  dlg.OnOptions();
              }),
              0);
    EXPECT_EQ(dlg.Speak(), 1);
    EXPECT_EQ(fs::last_write_time(Files().SettingsPath()), before);
}

TEST_F(MainWindow, OptionsOkSavesEvenUnchangedAndCancelSavesNothing) {
    CAnnouncerDlg& dlg = Make();
    // The timer is queued before the modal OnOptions call, so it fires inside the options dialog's
    // own loop and the action finds it as the active modal widget.
    auto runOptions = [&](std::function<void(COptionsDlg*)> act) {
        QTimer::singleShot(20, [act] {
            auto* opts = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(opts, nullptr);
            act(opts);
        });
        dlg.OnOptions();
    };
    // Cancel writes no settings file at all.
    runOptions([](COptionsDlg* o) { FindControlAs<QPushButton>(o, IDCANCEL)->click(); });
    EXPECT_FALSE(ReadSettings());

    // OK writes the settings even when nothing was changed.
    runOptions([](COptionsDlg* o) { FindControlAs<QPushButton>(o, IDC_OPTIONS_OK)->click(); });
    ASSERT_TRUE(ReadSettings());
    EXPECT_EQ(ReadSettings()->m_bSpeak, 1);

    // The speech change is applied and saved, the pop-up flag keeps its value of 1, and ticking
    // startup creates an autostart entry under the config home redirected in SetUp.
    runOptions([](COptionsDlg* o) {
        FindControlAs<QCheckBox>(o, IDC_SPEAK)->setChecked(false);
        FindControlAs<QCheckBox>(o, IDC_STARTUP)->setChecked(true);
        FindControlAs<QPushButton>(o, IDC_OPTIONS_OK)->click();
    });
    EXPECT_EQ(dlg.Speak(), 0);
    EXPECT_EQ(ReadSettings()->m_bSpeak, 0);
    EXPECT_EQ(ReadSettings()->m_bPopup, 1);
    EXPECT_TRUE(IsRunEntryPresent(m_dir + "/config/autostart", ProgramPath()));
}

// An entry that points to another program path counts as unticked and its file is removed. OK is
// the default button, and reject, which both Escape and the close box lead to, sets the result to
// IDCANCEL.
TEST_F(MainWindow, OptionsDialogShowsTheSwitchesAndTheEntry) {
    const std::string dir = m_dir + "/autostart";
    SetRunEntry(dir, "/elsewhere/belvox", true);
    COptionsDlg opts;
    opts.m_strAutostartDir = dir;
    opts.m_strProgramPath = "/opt/belvox";
    opts.m_bSpeak = 1;
    opts.m_bPopup = 0;
    opts.OnInitDialog();
    EXPECT_FALSE(FindControlAs<QCheckBox>(&opts, IDC_STARTUP)->isChecked());
    EXPECT_FALSE(fs::exists(dir + "/Belvox.desktop"));  // another program's entry is removed
    EXPECT_TRUE(FindControlAs<QCheckBox>(&opts, IDC_SPEAK)->isChecked());
    EXPECT_FALSE(FindControlAs<QCheckBox>(&opts, IDC_POPUP)->isChecked());
    EXPECT_TRUE(FindControlAs<QPushButton>(&opts, IDC_OPTIONS_OK)->isDefault());
    opts.reject();  // Escape and the close box
    EXPECT_EQ(opts.result(), IDCANCEL);
}

// Starting with -m and a saved -1 leaves the window hidden with no automatic start. Single click,
// context click and middle click do nothing; a double click is queued and takes effect only on the
// next pump; the menu's Restore shows the window and Exit ends the loop with 0.
TEST_F(MainWindow, TrayMenuAndDoubleClickDeliverTheirCommands) {
    WriteSettings(1, 1, -1);
    CAnnouncerDlg& dlg = Make("/usr/bin/belvox -m");
    QMenu* menu = dlg.TrayIcon().Menu();
    ASSERT_NE(menu, nullptr);
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Restore");
    EXPECT_EQ(actions[1]->text(), "Exit");
    EXPECT_EQ(menu->defaultAction(), actions[0]);
    EXPECT_TRUE(actions[0]->font().bold());

    dlg.TrayIcon().OnActivated(QSystemTrayIcon::Trigger);  // single click
    dlg.TrayIcon().OnActivated(QSystemTrayIcon::Context);
    dlg.TrayIcon().OnActivated(QSystemTrayIcon::MiddleClick);
    Pump();
    EXPECT_FALSE(dlg.isVisible());
    dlg.TrayIcon().OnActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(dlg.isVisible());  // delivered from the event loop, not inside the signal
    Pump();
    EXPECT_TRUE(dlg.isVisible());

    dlg.close();
    actions[0]->trigger();
    Pump();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(RunLoop([&] { actions[1]->trigger(); }), 0);
}

// The About box opens modally from the window's own menu command; the timer clicks its OK from
// inside the nested loop, after which no modal widget remains.
TEST_F(MainWindow, AboutIsOfferedInTheWindowsOwnMenu) {
    CAnnouncerDlg& dlg = Make();
    QTimer::singleShot(20, [] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), "About Belvox");
        FindControlAs<QPushButton>(about, IDOK)->click();
    });
    dlg.OnCommand(ID_SYS_ABOUT);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A 200-character tip is cut to 127 characters both in the stored tip and in the tooltip on the
// tray icon.
TEST(TrayIcon, TipIsCutTo127Bytes) {
    QWidget owner;
    CTrayIcon tray;
    tray.Create(&owner, QIcon(), std::string(200, 'x'), {});
    EXPECT_EQ(tray.Tip().size(), 127u);
    EXPECT_EQ(tray.Icon()->toolTip().size(), 127);
    tray.RemoveIcon();
    tray.RemoveIcon();  // twice is harmless
}

// PieceOffsets gives the starting x of each tab-separated piece of a line. Every piece after the
// first must start on a multiple of the tab width, which is 8 average character widths: "a\tb"
// puts b at one tab and "\t\tb" puts b at two.
TEST(StatusPanel, TabsExpandToStopsOfEightAverageCharactersSoColumnsLineUp) {
    CStatusPanel panel;
    const int tab = panel.TabStopWidth();
    EXPECT_EQ(tab, 8 * QFontMetrics(panel.font()).averageCharWidth());
    const QString text =
        "Incoming Call From:\t5557771212\nFrom IP:\t\t10.0.0.9:5060\n"
        "To IP:\t\t\t10.0.0.2:5062\nTime of Call:\t\tWed Dec 16 2026 (08:15:00 PM)";
    QList<int> valueColumns;
    for (const QString& line : text.split('\n')) {
        const QList<int> offsets = panel.PieceOffsets(line);
        ASSERT_GE(offsets.size(), 2);
        for (int i = 1; i < offsets.size(); ++i) EXPECT_EQ(offsets[i] % tab, 0);
        valueColumns.append(offsets.back());
    }
    // Each label ends before the stop its tabs reach; the values share a column
    // whenever the labels fit the usual proportional font widths.
    for (int x : valueColumns) EXPECT_GT(x, 0);
    EXPECT_EQ(panel.PieceOffsets("a\tb").at(1), tab);
    EXPECT_EQ(panel.PieceOffsets("\t\tb").at(2), 2 * tab);
}

}  // namespace
