// The record list dialog and the contact editor on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "QtTestSupport.h"
#include "res/Resource.h"
#include "shell/DialogBuilder.h"
#include "shell/Events.h"
#include "views/CallLogDlg.h"
#include "views/ContactDlg.h"
#include "views/ListCtrlEx.h"
#include "views/RecordOrder.h"

using namespace qt_test;

namespace {

// Builds a record with all four text fields set. The speak text defaults to empty, and some tests
// use it as a row identity.
std::unique_ptr<CallerRecord> Record(const char* name, const char* number, const char* time,
                                     const char* speak = "") {
    auto r = NewCallerRecord();
    SetRecordField(r->szName, name);
    SetRecordField(r->szPhoneNumber, number);
    SetRecordField(r->szCallTime, time);
    SetRecordField(r->szSpeakText, speak);
    return r;
}

std::vector<std::string> Names(const CallerTable& t) {
    std::vector<std::string> out;
    for (const auto& r : t) out.emplace_back(FieldText(r->szName));
    return out;
}

std::vector<std::string> Column(const CListCtrlEx& list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, column));
    return out;
}

// The action list of a menu: texts, "" for a separator, and command ids.
std::vector<std::pair<std::string, int>> Items(const QMenu& menu) {
    std::vector<std::pair<std::string, int>> out;
    for (QAction* a : menu.actions())
        out.emplace_back(a->isSeparator() ? "" : a->text().toStdString(),
                         a->isSeparator() ? 0 : a->data().toInt());
    return out;
}

// Stands in for the main window: collects the texts posted to be spoken.
class FakeMain : public QWidget {
public:
    // Handles only speak-text events and returns true so Qt treats them as consumed. Every other
    // event goes on to QWidget so the window behaves normally.
    bool event(QEvent* e) override {
        if (e->type() == CSpeakTextEvent::kType) {
            spoken.push_back(static_cast<CSpeakTextEvent*>(e)->Text());
            return true;
        }
        return QWidget::event(e);
    }
    std::vector<std::string> spoken;
};

class RecordListTest : public ::testing::Test {
protected:
    // Sets the title, the table pointer and the view kind before show, because the list is filled
    // when the dialog opens. A call added afterwards is not shown. phoneBook acts as a flag.
    void Open(CallerTable& table, int phoneBook) {
        dlg = std::make_unique<CCallLogDlg>(&mainWindow);
        dlg->m_strTitle = phoneBook ? "PhoneBook" : "Incoming Call Log";
        dlg->m_pRecords = &table;
        dlg->m_bPhoneBook = phoneBook;
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    CListCtrlEx& List() { return *dlg->m_List; }
    int RowOf(const char* name) {
        for (int i = 0; i < List().GetItemCount(); ++i)
            if (List().GetItemText(i, 0) == name) return i;
        return -1;
    }

    // mainWindow is declared before dlg, so dlg is destroyed first and detaches from its parent.
    // In the other order the parent would delete its child, and the unique_ptr would delete it
    // again.
    FakeMain mainWindow;
    std::unique_ptr<CCallLogDlg> dlg;
    CallerTable calls, book;

    // calls runs oldest first. In book, Bob has no call time.
    void SetUp() override {
        calls.push_back(Record("(none)", "5551000", "Thu Jan 31 2008 (09:41:05 PM)"));
        calls.push_back(Record("Mom", "5557771212", "Fri Feb 01 2008 (12:05:00 AM)"));
        calls.push_back(Record("(none)", "999", "Fri Feb 01 2008 (08:00:00 AM)"));
        book.push_back(
            Record("Mom", "5557771212", "Fri Feb 01 2008 (12:05:00 AM)", "Mom is calling"));
        book.push_back(Record("Bob", "5552000", ""));
        book.push_back(Record("alice", "5553000", "Thu Jan 31 2008 (09:41:05 PM)"));
    }
};

TEST_F(RecordListTest, CallLogViewShowsCopiesNewestFirst) {
    Open(calls, 0);
    EXPECT_EQ(dlg->windowTitle(), "Incoming Call Log");
    EXPECT_EQ(List().GetExtendedStyle(),
              CListCtrlEx::LVS_EX_FULLROWSELECT | CListCtrlEx::LVS_EX_LABELTIP);
    ASSERT_EQ(List().GetColumnCount(), 3);
    EXPECT_EQ(List().GetColumnTitle(0), "Name");
    EXPECT_EQ(List().GetColumnTitle(1), "Phone Number");
    EXPECT_EQ(List().GetColumnTitle(2), "Call Time");
    // 130, 100 and 175 pixels of a font whose average character is 6 wide.
    const int avg = BaseUnitsOf(dlg->font()).avgCharWidth;
    // Widths written for a 6-pixel average character are scaled to the dialog font and rounded.
    // With avg 7: (130*7+3)/6 = 913/6 = 152.
    EXPECT_EQ(List().GetColumnWidth(0), (130 * avg + 3) / 6);
    EXPECT_EQ(List().GetColumnWidth(1), (100 * avg + 3) / 6);
    EXPECT_EQ(List().GetColumnWidth(2), (175 * avg + 3) / 6);
    EXPECT_EQ(dlg->ColumnWidth(175), (175 * avg + 3) / 6);
    // A call time fits its column in the desktop's font.
    const QString longest = QStringLiteral("Wed Sep 24 2008 (12:00:00 PM)");
    EXPECT_LT(QFontMetrics(List().font()).horizontalAdvance(longest), List().GetColumnWidth(2));
    EXPECT_EQ(Column(List(), 1), (std::vector<std::string>{"999", "5557771212", "5551000"}));
    EXPECT_EQ(Column(List(), 0), (std::vector<std::string>{"(none)", "Mom", "(none)"}));
    // Row i holds calls[2-i]. Each row's data is a separate copy whose bytes equal the table
    // record, so editing a row leaves the table alone.
    for (int i = 0; i < 3; ++i) {
        const CallerRecord* copy = List().GetItemData(i);
        const CallerRecord* original = calls[2 - i].get();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        EXPECT_EQ(std::memcmp(copy, original, sizeof(CallerRecord)), 0);
    }
    EXPECT_EQ(FindControl(dlg.get(), IDC_RECORD_LIST), &List());
}

TEST_F(RecordListTest, PhoneBookViewShowsNoneForContactsThatNeverCalled) {
    Open(book, 1);
    EXPECT_EQ(dlg->windowTitle(), "PhoneBook");
    EXPECT_EQ(List().GetColumnTitle(2), "Last Call Time");
    EXPECT_EQ(List().GetItemText(RowOf("Bob"), 2), "none");
    // The rows are the table reversed, not sorted; the table is Mom, Bob, alice.
    EXPECT_EQ(Column(List(), 0), (std::vector<std::string>{"alice", "Bob", "Mom"}));
}

// Builds the context menu directly to compare its items. The call log offers only Clear All Calls,
// whether or not a row is marked.
TEST_F(RecordListTest, MenusFollowTheViewAndTheMark) {
    using Menu = std::vector<std::pair<std::string, int>>;
    Open(calls, 0);
    {
        QMenu m;
        dlg->BuildContextMenu(m);
        EXPECT_EQ(Items(m), (Menu{{"Clear All Calls", 155}}));
        List().SelectItem(0);
        QMenu marked;
        dlg->BuildContextMenu(marked);
        EXPECT_EQ(Items(marked), (Menu{{"Clear All Calls", 155}}));
    }
    dlg->reject();
    Open(book, 1);
    QMenu none;
    dlg->BuildContextMenu(none);
    EXPECT_EQ(Items(none),
              (Menu{{"Add New Contact", 150}, {"", 0}, {"Save PhoneBook and Exit", 153}}));
    // Edit and Delete appear only while a row is marked.
    List().SelectItem(1);
    QMenu marked;
    dlg->BuildContextMenu(marked);
    EXPECT_EQ(Items(marked), (Menu{{"Add New Contact", 150},
                                   {"", 0},
                                   {"Edit Contact", 151},
                                   {"Delete Contact", 152},
                                   {"", 0},
                                   {"Save PhoneBook and Exit", 153}}));

    // After a column sort nothing is marked: no Edit, no Delete.
    QHeaderView* h = List().header();
    // Clicking the first header section sorts by name, and the sort clears the mark.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(0) + 10, h->height() / 2));
    QMenu sorted;
    dlg->BuildContextMenu(sorted);
    EXPECT_EQ(Items(sorted), Items(none));
}

// Without a mark, the menu opens at the cursor. With a mark, x is the cursor's x within the
// dialog, measured from the list's left edge. y is 15 pixels below the marked row's top in list
// coordinates, which include the header.
TEST_F(RecordListTest, MenuPlacement) {
    Open(book, 1);
    const QPoint cursor = dlg->mapToGlobal(QPoint(40, 60));
    EXPECT_EQ(dlg->ContextMenuPosition(cursor), cursor);  // no mark: at the cursor
    List().SelectItem(1);
    const QPoint list = List().mapToGlobal(QPoint(0, 0));
    const QPoint at = dlg->ContextMenuPosition(cursor);
    EXPECT_EQ(at.x(), list.x() + 40);  // the cursor's x in the dialog, from the list's left edge
    const QRect row1 = List().visualRect(List().model()->index(1, 0));
    const int rowTopInList = List().viewport()->mapTo(&List(), row1.topLeft()).y();
    // Row 1's top must lie below both the header and row 0, showing that the y offset counts the
    // header.
    EXPECT_GE(rowTopInList, List().header()->height() + row1.height());
    EXPECT_EQ(at.y(), list.y() + rowTopInList + 15);
}

// Picks the item with `id` in the open popup menu, as the keyboard would.
void ChooseInPopup(int id, std::vector<std::pair<std::string, int>>* offered, QPoint* where) {
    // This must be armed before the right click. The menu runs its own event loop, and this
    // zero-delay timer fires inside that loop. Choosing uses setActiveAction plus Return. An id
    // not on the menu, such as -1, closes it without running anything. offered and where are
    // written later, so they must outlive the popup.
    QTimer::singleShot(0, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no popup menu";
            return;
        }
        if (offered) *offered = Items(*menu);
        if (where) *where = menu->pos();
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && a->data().toInt() == id) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
}

void RightClick(CListCtrlEx& list, const QPoint& inViewport) {
    const QPoint global = list.viewport()->mapToGlobal(inViewport);
    // The cursor is moved to the same point the event carries, so either source of the position
    // gives the same place.
    QCursor::setPos(global);
    QContextMenuEvent e(QContextMenuEvent::Mouse, inViewport, global);
    // sendEvent delivers synchronously, so the popup opens and closes before RightClick returns.
    QCoreApplication::sendEvent(list.viewport(), &e);
}

// Delete through the menu removes the row from the list only. Six items means Add, separator,
// Edit, Delete, separator and Save.
TEST_F(RecordListTest, RightClickOffersTheMenuAndRunsTheChosenCommand) {
    Open(book, 1);
    const int bob = RowOf("Bob");
    List().SelectItem(bob);
    std::vector<std::pair<std::string, int>> offered;
    ChooseInPopup(ID_DELETE_CONTACT, &offered, nullptr);
    RightClick(List(), List().visualRect(List().model()->index(bob, 0)).center());
    EXPECT_EQ(offered.size(), 6u);
    EXPECT_EQ(Column(List(), 0), (std::vector<std::string>{"alice", "Mom"}));  // no question asked
    EXPECT_EQ(book.size(), 3u);  // the table waits for "Save PhoneBook and Exit"

    // With no row marked, the menu is where the cursor is.
    List().selectionModel()->clear();
    QPoint where;
    ChooseInPopup(-1, &offered, &where);
    RightClick(List(), QPoint(20, 100));
    // Three items, Add, separator and Save, since nothing is marked.
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_EQ(where, List().viewport()->mapToGlobal(QPoint(20, 100)));
}

TEST_F(RecordListTest, RightButtonOnARowMarksItForTheMenu) {
    Open(book, 1);
    ASSERT_EQ(List().GetSelectionMark(), -1);
    const QPoint onRow = List().visualRect(List().model()->index(2, 1)).center();
    // A right press and release on row 2 makes it the selection mark before any menu is requested.
    QTest::mousePress(List().viewport(), Qt::RightButton, Qt::NoModifier, onRow);
    QTest::mouseRelease(List().viewport(), Qt::RightButton, Qt::NoModifier, onRow);
    EXPECT_EQ(List().GetSelectionMark(), 2);
    std::vector<std::pair<std::string, int>> offered;
    ChooseInPopup(-1, &offered, nullptr);
    RightClick(List(), onRow);
    EXPECT_EQ(offered.size(), 6u);
}

TEST_F(RecordListTest, AddEditDeleteThenSaveRebuildsTheTableFromTheBottomRowUp) {
    Open(book, 1);
    // OnNextModal runs the callback on the next modal CContactDlg, which plays the user. Add
    // starts from fixed defaults and puts the new row at the top with time none.
    OnNextModal<CContactDlg>([](CContactDlg* e) {
        EXPECT_EQ(e->windowTitle(), "Add New Contact");
        EXPECT_EQ(e->NameEdit()->text(), "Friend");
        EXPECT_EQ(e->NumberEdit()->text(), "5557771212");
        EXPECT_EQ(e->SpeakEdit()->text(), "Incoming call from Friend");
        e->NameEdit()->setText("Zed");
        FindControlAs<QPushButton>(e, IDC_CONTACT_OK)->click();
    });
    dlg->OnCommand(ID_ADD_CONTACT);
    EXPECT_EQ(List().GetItemText(0, 0), "Zed");
    EXPECT_EQ(List().GetItemText(0, 1), "5557771212");
    EXPECT_EQ(List().GetItemText(0, 2), "none");

    OnNextModal<CContactDlg>([](CContactDlg* e) { e->reject(); });  // cancelled: no row
    dlg->OnCommand(ID_ADD_CONTACT);
    // The three contacts plus Zed; the cancelled Add left nothing behind.
    EXPECT_EQ(List().GetItemCount(), 4);

    List().SelectItem(RowOf("Bob"));
    OnNextModal<CContactDlg>([](CContactDlg* e) {
        EXPECT_EQ(e->windowTitle(), "Edit Contact");
        EXPECT_EQ(e->NameEdit()->text(), "Bob");
        e->NameEdit()->setText("Robert");
        e->NumberEdit()->setText("5552001");
        FindControlAs<QPushButton>(e, IDC_CONTACT_OK)->click();
    });
    dlg->OnCommand(ID_EDIT_CONTACT);
    const int robert = RowOf("Robert");
    ASSERT_NE(robert, -1);
    EXPECT_EQ(List().GetItemText(robert, 1), "5552001");
    EXPECT_EQ(List().GetItemText(robert, 2), "none");
    EXPECT_EQ(FieldText(book[1]->szName), "Bob");  // only the row's copy changed

    List().SelectItem(RowOf("Mom"));
    OnNextModal<CContactDlg>([](CContactDlg* e) {
        e->NameEdit()->setText("Changed");
        e->reject();
    });
    dlg->OnCommand(ID_EDIT_CONTACT);  // cancelled: row and record as they were
    EXPECT_EQ(RowOf("Changed"), -1);
    EXPECT_EQ(FieldText(List().GetItemData(RowOf("Mom"))->szName), "Mom");

    List().SelectItem(RowOf("alice"));
    dlg->OnCommand(ID_DELETE_CONTACT);

    // Save writes the rows back from the bottom up, then empties the list. After alice's deletion
    // the shown rows are Zed, Robert, Mom, so the table becomes Mom, Robert, Zed.
    dlg->OnCommand(ID_SAVE_PHONEBOOK);
    EXPECT_EQ(dlg->result(), IDOK);
    EXPECT_FALSE(dlg->isVisible());
    // Old order less the deleted contact, then the added one.
    EXPECT_EQ(Names(book), (std::vector<std::string>{"Mom", "Robert", "Zed"}));
    EXPECT_EQ(FieldText(book[0]->szSpeakText), "Mom is calling");
    EXPECT_EQ(FieldText(book[1]->szPhoneNumber), "5552001");
    EXPECT_EQ(FieldText(book[2]->szCallTime), "");
    EXPECT_EQ(List().GetItemCount(), 0);
}

// Clicking section 2 sorts by call time. Saving then reads that shown order from the bottom,
// giving Mom, alice, Bob.
TEST_F(RecordListTest, SaveAfterASortTakesTheReverseOfTheShownOrder) {
    Open(book, 1);
    QHeaderView* h = List().header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(2) + 10, h->height() / 2));
    // Ascending by time: never called (key 0), Jan 31 9:41 PM, Feb 1 12:05 AM.
    EXPECT_EQ(Column(List(), 0), (std::vector<std::string>{"Bob", "alice", "Mom"}));
    dlg->OnCommand(ID_SAVE_PHONEBOOK);
    EXPECT_EQ(Names(book), (std::vector<std::string>{"Mom", "alice", "Bob"}));
}

// Escape ends with IDCANCEL after an add and a delete. The table keeps its own record objects in
// place, pointer for pointer.
TEST_F(RecordListTest, EscapeDiscardsEverything) {
    std::vector<const CallerRecord*> before;
    for (const auto& r : book) before.push_back(r.get());
    Open(book, 1);
    OnNextModal<CContactDlg>(
        [](CContactDlg* e) { FindControlAs<QPushButton>(e, IDC_CONTACT_OK)->click(); });
    dlg->OnCommand(ID_ADD_CONTACT);
    List().SelectItem(RowOf("Mom"));
    dlg->OnCommand(ID_DELETE_CONTACT);
    QTest::keyClick(&List(), Qt::Key_Escape);
    EXPECT_EQ(dlg->result(), IDCANCEL);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(Names(book), (std::vector<std::string>{"Mom", "Bob", "alice"}));
    for (std::size_t i = 0; i < book.size(); ++i) EXPECT_EQ(book[i].get(), before[i]);
    EXPECT_EQ(List().GetItemCount(), 0);  // every copy freed
}

// Enter closes with IDOK but, unlike Save PhoneBook and Exit, writes nothing back, so the deleted
// Bob is still in the table.
TEST_F(RecordListTest, EnterEndsWithOkAndLeavesTheTable) {
    Open(book, 1);
    List().SelectItem(RowOf("Bob"));
    dlg->OnCommand(ID_DELETE_CONTACT);
    QTest::keyClick(&List(), Qt::Key_Return);
    EXPECT_EQ(dlg->result(), IDOK);
    EXPECT_EQ(Names(book), (std::vector<std::string>{"Mom", "Bob", "alice"}));
}

// Clearing acts on the table itself, so a record pushed after the view opened is removed too. On
// an empty log the table simply stays empty.
TEST_F(RecordListTest, ClearAllCallsEmptiesTableAndListAlsoOfCallsThatArrivedMeanwhile) {
    Open(calls, 0);
    calls.push_back(Record("(none)", "123", "Sat Feb 02 2008 (10:00:00 AM)"));  // a call arrives
    EXPECT_EQ(List().GetItemCount(), 3);  // the open view does not show it
    dlg->OnCommand(ID_CLEAR_CALLS);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(dlg->isVisible());   // the dialog stays open
    dlg->OnCommand(ID_CLEAR_CALLS);  // on an empty log: still empty
    EXPECT_TRUE(calls.empty());
    // OnCommand's result tells whether the view took the id; 154 is not taken here.
    EXPECT_FALSE(dlg->OnCommand(154));
}

// Save writes back the copies made when the view opened. A call time set on the table meanwhile is
// replaced by the copy's empty one.
TEST_F(RecordListTest, SaveReplacesALastCallTimeSetWhileTheViewWasOpen) {
    Open(book, 1);
    SetRecordField(book[1]->szCallTime, "Sat Feb 02 2008 (10:00:00 AM)");  // Bob calls
    dlg->OnCommand(ID_SAVE_PHONEBOOK);
    EXPECT_EQ(FieldText(book[1]->szName), "Bob");
    EXPECT_EQ(FieldText(book[1]->szCallTime), "");
}

// ShowPhoneBook returns the dialog's result and runs the save callback only for IDOK. ShowCallLog
// takes no callback, yet clearing reaches the table even when the dialog is then rejected.
TEST_F(RecordListTest, MainWindowButtonsSaveThePhoneBookOnlyAfterOk) {
    int saves = 0;
    OnNextModal<CCallLogDlg>([](CCallLogDlg* d) { d->reject(); });
    EXPECT_EQ(ShowPhoneBook(&mainWindow, book, [&] { ++saves; }), IDCANCEL);
    EXPECT_EQ(saves, 0);
    OnNextModal<CCallLogDlg>([](CCallLogDlg* d) {
        EXPECT_EQ(d->windowTitle(), "PhoneBook");
        QTest::keyClick(d->m_List, Qt::Key_Return);
    });
    EXPECT_EQ(ShowPhoneBook(&mainWindow, book, [&] { ++saves; }), IDOK);
    EXPECT_EQ(saves, 1);
    OnNextModal<CCallLogDlg>([](CCallLogDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Incoming Call Log");
        EXPECT_EQ(d->m_List->GetColumnTitle(2), "Call Time");
        d->OnCommand(ID_CLEAR_CALLS);
        d->reject();
    });
    ShowCallLog(&mainWindow, calls);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RecordListTest, HeaderClicksGiveTheOrderTheCommandLinePrints) {
    // Many ties and awkward values; row identity is the speak text.
    const char* names[] = {"bob", "Bob", "alice", "_x", "(none)"};
    const char* numbers[] = {"5557771212", "999", "0999", "(555) 1", "5557771213"};
    const char* times[] = {"", "Thu Jan 31 2008 (09:41:05 PM)", "Fri Feb 01 2008 (12:05:00 AM)",
                           "Fri Feb 01 2008 (12:05:00 PM)"};
    CallerTable table;
    // Strides of 7, 3 and 5 spread the combinations over 40 rows. For example, i = 1 gives alice,
    // (555) 1 and the Jan 31 time, and its speak text holds "1".
    for (int i = 0; i < 40; ++i) {
        std::string id = std::to_string(i);
        table.push_back(
            Record(names[(i * 7) % 5], numbers[(i * 3) % 5], times[(i * 5) % 4], id.c_str()));
    }
    auto ids = [](const std::vector<const CallerRecord*>& rows) {
        std::vector<std::string> out;
        for (const CallerRecord* r : rows) out.emplace_back(FieldText(r->szSpeakText));
        return out;
    };
    for (int column : {kColumnName, kColumnNumber, kColumnTime}) {
        // Each column gets a fresh dialog, so sorting starts from the unsorted opening order. The
        // list after one and then two clicks on the section must match OrderAfterClicks applied to
        // the opening order.
        Open(table, 1);
        QHeaderView* h = List().header();
        for (int clicks = 1; clicks <= 2; ++clicks) {
            QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(h->sectionViewportPosition(column) + 10, h->height() / 2));
            std::vector<const CallerRecord*> shown;
            for (int i = 0; i < List().GetItemCount(); ++i) shown.push_back(List().GetItemData(i));
            EXPECT_EQ(ids(shown), ids(OrderAfterClicks(OpeningOrder(table), column, clicks)))
                << "column " << column << ", " << clicks << " click(s)";
        }
        dlg->reject();
    }
}

// The contact editor.
class ContactEditorTest : public ::testing::Test {
protected:
    // middle sits between the editor and mainWindow, so the speak event must reach the main window
    // past the editor's direct parent.
    void SetUp() override {
        record = Record("Mom", "5557771212", "Fri Feb 01 2008 (12:05:00 AM)", "Mom is calling");
        middle = new QWidget(&mainWindow);  // stands for the record list dialog
        editor = std::make_unique<CContactDlg>(middle);
        editor->m_strTitle = "Edit Contact";
        editor->m_pRecord = record.get();
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    void ClickOk() { FindControlAs<QPushButton>(editor.get(), IDC_CONTACT_OK)->click(); }

    // Destruction runs editor, record, then mainWindow. The editor never outlives the record it
    // points at, and it leaves middle before mainWindow deletes middle.
    FakeMain mainWindow;
    QWidget* middle = nullptr;
    std::unique_ptr<CallerRecord> record;
    std::unique_ptr<CContactDlg> editor;
};

TEST_F(ContactEditorTest, EnterRightAfterOpeningConfirmsTheShownValues) {
    EXPECT_EQ(editor->windowTitle(), "Edit Contact");
    // Focus starts on OK, so Return confirms at once and the record's bytes must stay unchanged.
    EXPECT_EQ(QApplication::focusWidget(), FindControl(editor.get(), IDC_CONTACT_OK));
    CallerRecord before = *record;
    QTest::keyClick(editor.get(), Qt::Key_Return);
    EXPECT_EQ(editor->result(), IDOK);
    EXPECT_EQ(std::memcmp(&before, record.get(), sizeof before), 0);
}

TEST_F(ContactEditorTest, LimitsCountUtf8BytesAndTheNumberTakesDigitsOnly) {
    QLineEdit* name = editor->NameEdit();
    name->clear();
    // Each edit caps its UTF-8 byte count at 259. 300 a's stop at 259, and 200 é's stop at 129,
    // which is 258 bytes because a 130th would need 260. After that, only the a of "ab" fits.
    QTest::keyClicks(name, QString(300, 'a'));
    EXPECT_EQ(name->text().size(), 259);
    name->clear();
    for (int i = 0; i < 200; ++i) {  // é, two bytes each (the key helpers know ASCII only)
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xE9)));
        QCoreApplication::sendEvent(name, &press);
    }
    EXPECT_EQ(name->text().size(), 129);
    QTest::keyClicks(name, "ab");  // one byte left
    EXPECT_EQ(name->text().toUtf8().size(), 259);

    QLineEdit* number = editor->NumberEdit();
    number->clear();
    // The number edit keeps digits only, up to 24 of them.
    QTest::keyClicks(number, "12ab-3 4");
    EXPECT_EQ(number->text(), "1234");
    number->clear();
    QTest::keyClicks(number, "123456789012345678901234567890");
    EXPECT_EQ(number->text(), "123456789012345678901234");

    QLineEdit* speak = editor->SpeakEdit();
    speak->clear();
    QTest::keyClicks(speak, QString(270, 'x'));
    EXPECT_EQ(speak->text().size(), 259);

    // OK copies all three edits into the record and leaves its call time alone.
    ClickOk();
    EXPECT_EQ(FieldText(record->szPhoneNumber), "123456789012345678901234");
    EXPECT_EQ(FieldText(record->szName).size(), 259u);
    EXPECT_EQ(FieldText(record->szSpeakText), std::string(259, 'x'));
    EXPECT_EQ(FieldText(record->szCallTime), "Fri Feb 01 2008 (12:05:00 AM)");
}

TEST_F(ContactEditorTest, EmptyEditsStoreEmptyTextsAndKeepTheCallTime) {
    editor->NameEdit()->clear();
    editor->NumberEdit()->clear();
    editor->SpeakEdit()->clear();
    // Emptied edits are stored as empty strings rather than keeping the old values.
    ClickOk();
    EXPECT_EQ(FieldText(record->szName), "");
    EXPECT_EQ(FieldText(record->szPhoneNumber), "");
    EXPECT_EQ(FieldText(record->szSpeakText), "");
    EXPECT_EQ(FieldText(record->szCallTime), "Fri Feb 01 2008 (12:05:00 AM)");
}

TEST_F(ContactEditorTest, TryOutPostsTheTypedTextToTheMainWindowAndCancelKeepsTheRecord) {
    CallerRecord before = *record;
    QPushButton* tryOut = FindControlAs<QPushButton>(editor.get(), IDC_CONTACT_TRY);
    ASSERT_NE(tryOut, nullptr);
    EXPECT_EQ(tryOut->text(), "&>");
    editor->SpeakEdit()->setText("Mom calls now");
    // Every click posts the current speak text, even an empty one. The events reach mainWindow
    // only when sendPostedEvents runs.
    tryOut->click();
    tryOut->click();
    editor->SpeakEdit()->clear();
    tryOut->click();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(mainWindow.spoken, (std::vector<std::string>{"Mom calls now", "Mom calls now", ""}));
    FindControlAs<QPushButton>(editor.get(), IDCANCEL)->click();
    EXPECT_EQ(editor->result(), IDCANCEL);
    EXPECT_EQ(std::memcmp(&before, record.get(), sizeof before), 0);
}

// Builds the editor without showing it. Each of the three captions must be at least as wide as its
// text and end at or before the name edit's left edge.
TEST(ContactEditorTemplate, CaptionsFitOnOneLineAndEndBesideTheirEdits) {
    CContactDlg editor;
    const int editLeft = FindControl(&editor, IDC_CONTACT_NAME)->x();
    const auto labels = editor.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    for (QLabel* l : labels) {
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
            << l->text().toStdString();
        EXPECT_GE(l->x(), 0);
        EXPECT_LE(l->geometry().right(), editLeft);
    }
}

TEST(ContactEditorTemplate, ControlsInTabOrder) {
    CContactDlg editor;
    std::vector<int> order;
    QWidget* w = FindControl(&editor, IDC_CONTACT_OK);
    // Follows the focus chain from OK, counting only tab-focusable widgets. The 20-step cap ends
    // the loop if the chain cycles before six are found.
    for (int i = 0; i < 20 && w && order.size() < 6; ++i) {  // tab stops only
        if (w->focusPolicy() & Qt::TabFocus) order.push_back(ControlId(w));
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_CONTACT_OK, IDCANCEL, IDC_CONTACT_NAME,
                                       IDC_CONTACT_NUMBER, IDC_CONTACT_SPEAK, IDC_CONTACT_TRY}));
    EXPECT_TRUE(FindControlAs<QPushButton>(&editor, IDC_CONTACT_OK)->isDefault());
}

}  // namespace
