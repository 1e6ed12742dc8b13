// The record views opened from the real main window (fake capture, recording
// voice): the buttons, the phone-book save after OK only, the try-out text
// spoken with speech switched off, and calls that arrive while a view is open.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include "QtTestSupport.h"
#include "records/DataFiles.h"
#include "res/Resource.h"
#include "shell/AnnouncerDlg.h"
#include "shell/DialogBuilder.h"
#include "shell/Events.h"
#include "shell/MessageBox.h"
#include "shell/TrayIcon.h"
#include "shell_fakes.h"
#include "views/CallLogDlg.h"
#include "views/ContactDlg.h"
#include "views/ListCtrlEx.h"

namespace fs = std::filesystem;

using namespace qt_test;

namespace {

std::unique_ptr<CallerRecord> Record(const char* name, const char* number, const char* speak) {
    auto r = NewCallerRecord();
    SetRecordField(r->szName, name);
    SetRecordField(r->szPhoneNumber, number);
    SetRecordField(r->szSpeakText, speak);
    return r;
}

std::vector<std::string> Names(const CallerTable& t) {
    std::vector<std::string> out;
    for (const auto& r : t) out.emplace_back(FieldText(r->szName));
    return out;
}

// The struct is zeroed first, and strncpy copies at most size minus one bytes, so the caller text
// stays terminated even when it is long.
std::unique_ptr<CallNotice> Notice(const char* caller) {
    auto n = std::make_unique<CallNotice>();
    std::memset(n.get(), 0, sizeof *n);
    std::strncpy(n->szCaller, caller, sizeof n->szCaller - 1);
    std::strcpy(n->szFromIP, "192.0.2.10");
    std::strcpy(n->szToIP, "192.0.2.20");
    n->nFromPort = 5060;
    n->nToPort = 5060;
    return n;
}

class ViewsFromMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's and creates the directory, giving each test its own settings
        // and phone-book files.
        char tmpl[] = "/tmp/belvox-views-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ::setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
        // An empty hook, so any message box the dialogs raise returns at once instead of blocking
        // the test.
        SetMessageBoxHook([](QMessageBox&) {});
        CTrayIcon::SetTrayAvailableForTesting(false);
        // Speech off, no pop-up, no interface.
        ASSERT_TRUE(Files().SaveSettings(Settings{0, 0, -1}));
        CallerTable book;
        // Stored order is Mom then Bob; the tests below note that the phone-book view lists it
        // reversed.
        book.push_back(Record("Mom", "5557771212", "Mom is calling"));
        book.push_back(Record("Bob", "5552000", "Bob calls"));
        ASSERT_TRUE(Files().SavePhoneBook(book));

        AnnouncerParts parts;
        parts.capture = std::make_unique<CFakeCaptureBackend>(std::make_shared<FakeCaptureState>());
        m_spoken = std::make_shared<std::vector<std::string>>();
        // A copy of the shared pointer goes into the lambda, so every voice the dialog makes
        // appends to the vector the test reads.
        auto spoken = m_spoken;
        parts.makeVoice = [spoken] { return std::make_unique<CFakeVoice>(spoken); };
        parts.files = Files();
        parts.commandLine = "/usr/bin/belvox";
        // Each call an hour after the one before, so call times differ.
        auto clock = m_clock;
        // Each call moves the shared clock an hour forward and returns the new value, so the first
        // call gives 1204553600.
        parts.now = [clock] { return *clock += 3600; };
        m_dlg = std::make_unique<CAnnouncerDlg>(std::move(parts));
        m_dlg->Create();
        Pump();
        // Clears what start-up spoke, so each test sees only its own speech.
        ASSERT_EQ(m_dlg->Speak(), 0);
        m_spoken->clear();
    }
    void TearDown() override {
        // The dialog goes first, while the hooks and the files it may still use are in place; the
        // directory is removed last.
        m_dlg.reset();
        SetMessageBoxHook({});
        CTrayIcon::SetTrayAvailableForTesting(std::nullopt);
        ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(m_dir);
    }
    // Data files live in a subdirectory of the temporary directory, apart from the config
    // directory set in the environment.
    CDataFiles Files() const { return CDataFiles(m_dir + "/belvox"); }
    CallerTable PhoneBookFile() const {
        CallerTable t;
        Files().LoadPhoneBook(t);
        return t;
    }

    std::string m_dir;
    std::shared_ptr<std::vector<std::string>> m_spoken;
    // Shared, so the lambda in the announcer parts keeps advancing the same value for the whole
    // test.
    std::shared_ptr<std::time_t> m_clock = std::make_shared<std::time_t>(1204550000);
    std::unique_ptr<CAnnouncerDlg> m_dlg;
};

TEST_F(ViewsFromMainWindow, TryOutIsSpokenWithSpeechOffAndCancelKeepsTheContact) {
    OnNextModal<CCallLogDlg>([](CCallLogDlg* list) {
        EXPECT_EQ(list->windowTitle(), "PhoneBook");
        list->m_List->SelectItem(1);  // Mom: the table is shown reversed
        OnNextModal<CContactDlg>([](CContactDlg* editor) {
            editor->SpeakEdit()->setText("Mother on the line");
            FindControlAs<QPushButton>(editor, IDC_CONTACT_TRY)->click();
            // The main window speaks while the editor stays open.
            QTimer::singleShot(50, editor,
                               [editor] { FindControlAs<QPushButton>(editor, IDCANCEL)->click(); });
        });
        // Runs the editor modally. On its return, row 1 must still be Mom, since Cancel leaves the
        // contact unchanged.
        list->OnCommand(ID_EDIT_CONTACT);
        EXPECT_EQ(list->m_List->GetItemText(1, 0), "Mom");
        QTest::keyClick(list->m_List, Qt::Key_Escape);
    });
    QTest::mouseClick(FindControlAs<QPushButton>(m_dlg.get(), IDC_PHONEBOOK), Qt::LeftButton);
    Pump();
    EXPECT_EQ(*m_spoken, (std::vector<std::string>{"Mother on the line"}));
    // The spoken text came only from the editor: the stored contact keeps its old speak text.
    EXPECT_EQ(FieldText(m_dlg->PhoneBook()[0]->szSpeakText), "Mom is calling");
}

TEST_F(ViewsFromMainWindow, PhoneBookIsWrittenAfterSaveAndEnterButNotAfterEscape) {
    // With the file removed, its existence after each run shows whether the view saved.
    fs::remove(Files().PhoneBookPath());
    OnNextModal<CCallLogDlg>([](CCallLogDlg* list) {
        list->m_List->SelectItem(0);  // Bob
        list->OnCommand(ID_DELETE_CONTACT);
        QTest::keyClick(list->m_List, Qt::Key_Escape);
    });
    m_dlg->OnPhonebook();
    // Escape drops the deletion: nothing is written and the main window keeps both contacts.
    EXPECT_FALSE(fs::exists(Files().PhoneBookPath()));
    EXPECT_EQ(Names(m_dlg->PhoneBook()), (std::vector<std::string>{"Mom", "Bob"}));

    OnNextModal<CCallLogDlg>(
        [](CCallLogDlg* list) { QTest::keyClick(list->m_List, Qt::Key_Return); });
    m_dlg->OnPhonebook();
    EXPECT_EQ(Names(PhoneBookFile()), (std::vector<std::string>{"Mom", "Bob"}));

    OnNextModal<CCallLogDlg>([](CCallLogDlg* list) {
        OnNextModal<CContactDlg>([](CContactDlg* editor) {
            editor->NameEdit()->setText("Ann");
            FindControlAs<QPushButton>(editor, IDC_CONTACT_OK)->click();
        });
        list->OnCommand(ID_ADD_CONTACT);
        // After the add, the reversed view shows Ann, Bob, Mom, so index 2 is Mom.
        list->m_List->SelectItem(2);  // Mom, below Ann and Bob
        list->OnCommand(ID_DELETE_CONTACT);
        list->OnCommand(ID_SAVE_PHONEBOOK);
    });
    m_dlg->OnPhonebook();
    // The book is stored as Bob, Ann, the reverse of the view's Ann, Bob, and the file matches
    // memory.
    EXPECT_EQ(Names(m_dlg->PhoneBook()), (std::vector<std::string>{"Bob", "Ann"}));
    EXPECT_EQ(Names(PhoneBookFile()), (std::vector<std::string>{"Bob", "Ann"}));
}

TEST_F(ViewsFromMainWindow, CallsDuringAnOpenViewAreHandledButNotShown) {
    OnNextModal<CCallLogDlg>([this](CCallLogDlg* list) {
        EXPECT_EQ(list->windowTitle(), "Incoming Call Log");
        // Posted rather than sent, so the call is handled by the event loop while the modal view
        // is running.
        QCoreApplication::postEvent(m_dlg.get(), new CIncomingCallEvent(Notice("5557771212")));
        QTimer::singleShot(50, list, [this, list] {
            EXPECT_EQ(m_dlg->CallLog().size(), 1u);      // handled by the main window
            EXPECT_EQ(list->m_List->GetItemCount(), 0);  // the view keeps its copies
            list->OnCommand(ID_CLEAR_CALLS);
            EXPECT_TRUE(m_dlg->CallLog().empty());
            // The delayed check runs inside the modal view's event loop, after the posted call was
            // handled.
            list->reject();
        });
    });
    QTest::mouseClick(FindControlAs<QPushButton>(m_dlg.get(), IDC_CALL_LOG), Qt::LeftButton);
    Pump();
    EXPECT_TRUE(m_dlg->CallLog().empty());
    EXPECT_TRUE(m_spoken->empty());  // speech is off for calls

    // The phone-book view's save replaces the last-call time a call set while
    // it was open with its copy's older value.
    const std::string before(FieldText(m_dlg->PhoneBook()[0]->szCallTime));
    ASSERT_NE(before, "");  // Mom called above
    OnNextModal<CCallLogDlg>([this, before](CCallLogDlg* list) {
        QCoreApplication::postEvent(m_dlg.get(), new CIncomingCallEvent(Notice("5557771212")));
        QTimer::singleShot(50, list, [this, list, before] {
            EXPECT_NE(FieldText(m_dlg->PhoneBook()[0]->szCallTime), before);
            list->OnCommand(ID_SAVE_PHONEBOOK);
        });
    });
    m_dlg->OnPhonebook();
    EXPECT_EQ(FieldText(m_dlg->PhoneBook()[0]->szName), "Mom");
    // The view wrote back its own copy, which still held the older time.
    EXPECT_EQ(FieldText(m_dlg->PhoneBook()[0]->szCallTime), before);
}

}  // namespace
