// The sortable list control on the offscreen platform: header clicks, sort
// types and direction, item data, selection, the long-sort notice, the
// divider double-click and the focus rule.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "views/ListCtrlEx.h"

namespace {

// Gives the tests the control's protected state.
class TestList : public CListCtrlEx {
public:
    using CListCtrlEx::m_bLongSort;
    using CListCtrlEx::m_bSortAscending;
    using CListCtrlEx::sizeHintForColumn;
};

struct Row {
    const char* name;
    const char* number;
    const char* time;
};

// Fills a list with three columns and one record per row; the record's name
// field identifies the row.
void Fill(CListCtrlEx& list, const std::vector<Row>& rows) {
    // Columns are added only to a list that has none, so a second call appends rows under the same
    // three headers.
    if (list.GetColumnCount() == 0) {
        list.InsertColumn(0, "Name", Qt::AlignLeft, 130);
        list.InsertColumn(1, "Phone Number", Qt::AlignLeft, 100);
        list.InsertColumn(2, "Call Time", Qt::AlignLeft, 175);
    }
    for (const Row& r : rows) {
        // Only the record's name field is filled; the number and time exist only as cell texts,
        // which are what the sorts compare.
        auto record = NewCallerRecord();
        SetRecordField(record->szName, r.name);
        int at = list.InsertItem(list.GetItemCount(), r.name, std::move(record));
        list.SetItemText(at, 1, r.number);
        list.SetItemText(at, 2, r.time);
    }
}

// Reads one column's cell texts from top to bottom, so a test can compare the visible row order
// after a sort.
std::vector<std::string> Column(const CListCtrlEx& list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, column));
    return out;
}

// Clicks the middle of the section, in header-viewport coordinates, so the click lands on the
// section and not on a divider.
void ClickHeader(CListCtrlEx& list, int column) {
    QHeaderView* h = list.header();
    QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

class ListCtrlExTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(500, 300);
        // The list must be shown and exposed before the tests run, so header sections have real
        // positions for the clicks and the grabs paint real pixels.
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    TestList list;
};

// Row values chosen so each column orders differently: an equal number for bob and alice, a number
// with a bracket first, the "none" time, and 12 AM against 12 PM.
const std::vector<Row> kRows = {
    {"bob", "5557771212", "Mon Mar 03 2008 (02:15:30 PM)"},
    {"Alice", "999", "none"},
    {"_x", "(555) 123", "Mon Mar 03 2008 (12:15:30 AM)"},
    {"alice", "5557771212", "Mon Mar 03 2008 (12:15:30 PM)"},
};

TEST_F(ListCtrlExTest, HeaderClicksSortByTheRegisteredTypeAndFlipDirection) {
    list.SetColumnSortType(0, sortText);
    list.SetColumnSortType(1, sortNumber);
    list.SetColumnSortType(2, sortDateTime);
    Fill(list, kRows);
    EXPECT_EQ(list.GetSortColumn(), -1);

    // Number sort: "(555) 123" counts as 0, so _x comes first and 999 second. bob and alice tie
    // and keep their order in both directions, which is why descending gives bob, alice rather
    // than the reverse of ascending.
    ClickHeader(list, 1);
    EXPECT_EQ(list.GetSortColumn(), 1);
    EXPECT_TRUE(list.IsSortAscending());
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"_x", "Alice", "bob", "alice"}));
    ClickHeader(list, 1);
    EXPECT_FALSE(list.IsSortAscending());
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"bob", "alice", "Alice", "_x"}));

    // Date keys from the current order bob, alice, Alice, _x: Alice's "none" is 0, then _x at
    // 12:15 AM, alice at 12:15 PM, and bob at 02:15 PM.
    ClickHeader(list, 2);  // another column: ascending again
    EXPECT_TRUE(list.IsSortAscending());
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"Alice", "_x", "alice", "bob"}));
    ClickHeader(list, 2);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"bob", "alice", "_x", "Alice"}));

    // From bob, alice, _x, Alice the text sort folds case: '_' is below the letters, and alice
    // ties with Alice and stays ahead of her.
    ClickHeader(list, 0);  // equal names keep their order
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"_x", "alice", "Alice", "bob"}));
}

TEST_F(ListCtrlExTest, FirstRegistrationWinsAndUnregisteredColumnsSortAsText) {
    list.SetColumnSortType(1, sortText);
    list.SetColumnSortType(1, sortNumber);  // no effect
    // As text, "100" follows "10" because it begins with it, and "9" has the highest first byte,
    // so the second registration as a number would have given 9, 10, 100.
    Fill(list, {{"a", "10", "x"}, {"b", "9", "y"}, {"c", "100", "z"}});
    ClickHeader(list, 1);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"10", "100", "9"}));

    // The unknown type is registered, and sorts as text with case folded, so "C" lands after "b".
    list.SetColumnSortType(2, 7);  // an unknown type sorts as text
    list.SetItemText(0, 2, "b");
    list.SetItemText(1, 2, "C");
    list.SetItemText(2, 2, "a");
    ClickHeader(list, 2);
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"a", "b", "C"}));
}

TEST_F(ListCtrlExTest, SortKeepsItemDataAndLeavesNoSelection) {
    list.SetColumnSortType(2, sortDateTime);
    list.SetExtendedStyle(CListCtrlEx::LVS_EX_FULLROWSELECT);
    Fill(list, kRows);
    // Maps each name to its record pointer, to check after the sort that every pointer moved with
    // its row rather than staying at its index.
    std::map<std::string, CallerRecord*> before;
    for (int i = 0; i < list.GetItemCount(); ++i)
        before[list.GetItemText(i, 0)] = list.GetItemData(i);

    list.SelectItem(2);
    ASSERT_EQ(list.GetSelectionMark(), 2);
    ASSERT_EQ(list.GetSelectedCount(), 1);
    // A sort clears the selection, the selection mark and the current index, and leaves the list
    // and its header enabled.
    ClickHeader(list, 2);

    EXPECT_EQ(list.GetSelectionMark(), -1);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_FALSE(list.currentIndex().isValid());
    for (int i = 0; i < list.GetItemCount(); ++i) {
        CallerRecord* r = list.GetItemData(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r, before[list.GetItemText(i, 0)]);
        EXPECT_EQ(FieldText(r->szName), list.GetItemText(i, 0));
    }
    EXPECT_TRUE(list.isEnabled());
    EXPECT_TRUE(list.header()->isEnabled());
}

// With no rows, a header click still records the column and flips the direction on the second
// click.
TEST_F(ListCtrlExTest, EmptyListClickStillSetsColumnAndDirection) {
    Fill(list, {});
    ClickHeader(list, 0);
    EXPECT_EQ(list.GetSortColumn(), 0);
    EXPECT_TRUE(list.IsSortAscending());
    ClickHeader(list, 0);
    EXPECT_FALSE(list.IsSortAscending());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.isEnabled());
}

// After the ascending sort the rows read a, b. Later rows go where they are inserted: "0" at the
// end and "z" at the top, the latter with no record.
TEST_F(ListCtrlExTest, RowsInsertedLaterAreNotPutInOrder) {
    Fill(list, {{"b", "", ""}, {"a", "", ""}});
    ClickHeader(list, 0);
    Fill(list, {{"0", "", ""}});
    list.InsertItem(0, "z");
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"z", "a", "b", "0"}));
    EXPECT_EQ(list.GetItemData(0), nullptr);
}

// Watches the rows' paint events while a sort runs.
class PaintWatch : public QObject {
public:
    // Filters the viewport, which receives the paint events for the rows area.
    explicit PaintWatch(TestList& list) : m_list(list) {
        list.viewport()->installEventFilter(this);
    }
    // Counts only paints while the long-sort flag is set, and notes if the list or its header is
    // enabled at any of them. The filter never consumes the event.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && m_list.IsLongSort()) {
            ++noticePaints;
            if (m_list.isEnabled() || m_list.header()->isEnabled()) enabledDuringSort = true;
        }
        return false;
    }
    TestList& m_list;
    int noticePaints = 0;
    bool enabledDuringSort = false;
};

// Four hundred equal rows sort without the notice; one more row crosses the limit.
TEST_F(ListCtrlExTest, NoticeShowsOnlyForSortsOfMoreThan400Rows) {
    std::vector<Row> rows(400, Row{"n", "1", "x"});
    Fill(list, rows);
    {
        PaintWatch watch(list);
        ClickHeader(list, 0);
        EXPECT_EQ(watch.noticePaints, 0);
    }
    Fill(list, {{"m", "2", "y"}});  // 401 rows
    // The first watch has been destroyed by now, so only this sort's paints are counted.
    PaintWatch watch(list);
    ClickHeader(list, 0);
    EXPECT_GE(watch.noticePaints, 1);
    EXPECT_FALSE(watch.enabledDuringSort);
    EXPECT_FALSE(list.IsLongSort());
    EXPECT_TRUE(list.isEnabled());
    // The second click on column 0 sorts descending, so "m" stays below all the "n" rows at index
    // 400. An ascending sort would have moved it to the top.
    EXPECT_EQ(list.GetItemText(400, 0), "m");  // descending now
}

// Counts pixels with a gray level below 100. The area is clipped to the image, so rectangles that
// reach past the edges are safe to pass.
int DarkPixelsIn(const QImage& img, const QRect& area) {
    int dark = 0;
    for (int y = std::max(0, area.top()); y <= std::min(img.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(img.width() - 1, area.right()); ++x)
            if (qGray(img.pixel(x, y)) < 100) ++dark;
    return dark;
}

TEST_F(ListCtrlExTest, NoticeIsPaintedInPlaceOfTheRowsBlackOnWhite) {
    Fill(list, {{"Rowtext one", "123", "x"}, {"Rowtext two", "456", "y"}});
    // The viewport origin in list coordinates, i.e. the top left of the rows area just below the
    // header.
    const QPoint vp = list.viewport()->mapTo(&list, QPoint(0, 0));
    const QRect rows(vp.x(), vp.y(), 400, 60);

    QImage plain = list.grab().toImage();
    EXPECT_GT(DarkPixelsIn(plain, rows), 20);                        // black row texts
    // A point right of the 405 px of columns and below the two rows, which only the white
    // background reaches.
    EXPECT_EQ(qGray(plain.pixel(vp.x() + 450, vp.y() + 150)), 255);  // white cells

    // Sets the protected flags directly, so the notice can be grabbed without a sort that would
    // finish before the grab.
    list.m_bLongSort = true;
    list.m_bSortAscending = false;
    EXPECT_EQ(list.NoticeText(), "Descending Sort...");
    QImage notice = list.grab().toImage();
    list.m_bLongSort = false;
    // The notice sits 8 px in and 5 px below the header; nothing of the rows
    // shows beneath it.
    EXPECT_GT(DarkPixelsIn(notice, QRect(vp.x() + 8, vp.y() + 5, 200, 14)), 20);
    EXPECT_EQ(DarkPixelsIn(notice, QRect(vp.x(), vp.y() + 22, 400, 40)), 0);
    // The strip left of the notice's 8 px inset is empty too, so the notice covers the rows area
    // from its left edge.
    EXPECT_EQ(DarkPixelsIn(notice, QRect(vp.x(), vp.y(), 7, 40)), 0);
    EXPECT_TRUE(list.NoticeFont().bold());
    EXPECT_LE(QFontMetrics(list.NoticeFont()).height(), 13);
    list.m_bSortAscending = true;
    EXPECT_EQ(list.NoticeText(), "Ascending Sort...");
}

TEST_F(ListCtrlExTest, DividerDoubleClickFitsTheCellTextsAndTellsTheParent) {
    // The title is far wider than the cell texts, so fitting the cells gives a width below what
    // the header would need.
    list.InsertColumn(0, "A rather long column title that is wider than its texts", Qt::AlignLeft,
                      300);
    list.InsertColumn(1, "Other", Qt::AlignLeft, 100);
    list.InsertItem(0, "ab");
    list.InsertItem(1, "abcd");
    QSignalSpy told(&list, &CListCtrlEx::DividerDblClick);
    QHeaderView* h = list.header();
    // The last pixel of section 0, where the divider to section 1 lies.
    QPoint divider(h->sectionViewportPosition(0) + h->sectionSize(0) - 1, h->height() / 2);
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.at(0).at(0).toInt(), 0);
    // The new width is the cell-based size hint, not the header's section hint, and the other
    // column keeps its width.
    EXPECT_EQ(list.GetColumnWidth(0), list.sizeHintForColumn(0));
    EXPECT_LT(list.GetColumnWidth(0), h->sectionSizeHint(0));  // the title is not fitted
    EXPECT_EQ(list.GetColumnWidth(1), 100);
}

TEST_F(ListCtrlExTest, FocusLossSelectsTheMarkedRowAgain) {
    Fill(list, kRows);
    // A focus-out event sent directly, without really moving focus to another widget.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&list, &out);
    EXPECT_EQ(list.GetSelectedCount(), 0);  // no mark: nothing happens

    list.SelectItem(1);
    // Clearing only the selection model keeps the list's own selection mark.
    list.selectionModel()->clearSelection();  // the mark stays
    ASSERT_EQ(list.GetSelectionMark(), 1);
    ASSERT_FALSE(list.IsItemSelected(1));
    QCoreApplication::sendEvent(&list, &out);
    EXPECT_TRUE(list.IsItemSelected(1));
    EXPECT_EQ(list.GetSelectionMark(), 1);
}

TEST_F(ListCtrlExTest, DeletingRowsAndTakingData) {
    Fill(list, kRows);
    // Taking the data leaves a null pointer in the row, while the row itself stays until it is
    // deleted.
    auto taken = list.TakeItemData(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(FieldText(taken->szName), "bob");
    EXPECT_EQ(list.GetItemData(0), nullptr);
    EXPECT_TRUE(list.DeleteItem(0));
    // An index past the end is refused with false, and the count stays at three.
    EXPECT_FALSE(list.DeleteItem(10));
    EXPECT_EQ(list.GetItemCount(), 3);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    // Deleting all rows also resets the selection mark to -1.
    EXPECT_EQ(list.GetSelectionMark(), -1);
}

}  // namespace
