#pragma once
// The report list of the record views: rows of cell texts that sort by a
// clicked column header (text, whole number, or date and time), a notice while
// a long sort runs, black text on white cells, and a column that fits its
// texts when its header divider is double-clicked.
//
// Each row owns its item data, a CallerRecord (or nothing). Sorting moves the
// rows, data and all; deleting a row frees its record, and TakeItemData hands
// a record over to a new owner.

#include <QFont>
#include <QTreeView>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/CallerRecord.h"
#include "views/SortEngine.h"

class CListModel;

class CListCtrlEx : public QTreeView {
    Q_OBJECT

public:
    // Extended styles the list understands (the common values).
    static constexpr unsigned LVS_EX_FULLROWSELECT = 0x00000020;
    static constexpr unsigned LVS_EX_LABELTIP = 0x00004000;
    // Sorts of more rows than this show the sort notice.
    static constexpr int kLongSortRows = 400;

    explicit CListCtrlEx(QWidget* parent = nullptr);
    ~CListCtrlEx() override;

    // How column nColumn sorts (sortText, sortNumber, sortDateTime). The
    // first registration of a column decides; later ones have no effect.
    void SetColumnSortType(int nColumn, int nType);

    // The list-view operations.
    void SetExtendedStyle(unsigned styles);
    unsigned GetExtendedStyle() const { return m_nExtendedStyle; }
    int InsertColumn(int nColumn, const QString& title, Qt::Alignment align, int nWidth);
    int GetColumnCount() const;
    QString GetColumnTitle(int nColumn) const;
    int GetColumnWidth(int nColumn) const;
    // Inserts a row at nRow (clamped to the end) with its first cell's text
    // and its item data; returns its index.
    int InsertItem(int nRow, std::string_view text, std::unique_ptr<CallerRecord> data = nullptr);
    bool SetItemText(int nRow, int nColumn, std::string_view text);
    std::string GetItemText(int nRow, int nColumn) const;
    CallerRecord* GetItemData(int nRow) const;
    // Takes the row's record out; the row keeps no data afterwards.
    std::unique_ptr<CallerRecord> TakeItemData(int nRow);
    int GetItemCount() const;
    bool DeleteItem(int nRow);
    void DeleteAllItems();
    // The marked row (the one the user last clicked or moved to); -1 if none.
    int GetSelectionMark() const;
    // Gives a row the selected and focused states and the selection mark.
    void SelectItem(int nRow);
    bool IsItemSelected(int nRow) const;
    int GetSelectedCount() const;
    // The row's bounds in the list's own coordinates (the header included).
    QRect GetItemRect(int nRow) const;

    // Sort state: the last clicked column (-1 before any), its direction, and
    // whether a long sort is running.
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bSortAscending; }
    bool IsLongSort() const { return m_bLongSort; }
    // "Ascending Sort..." or "Descending Sort...", as the notice reads.
    QString NoticeText() const;
    const QFont& NoticeFont() const { return m_fontNotice; }

signals:
    // A header divider was double-clicked and column nColumn now fits its
    // texts; tells the list's parent.
    void DividerDblClick(int nColumn);

protected:
    void OnColumnClick(int nColumn);
    void SortByColumn(int nColumn, bool bAscending, SortType type);
    void ClearSelection();
    void OnDividerDblClick(int nColumn);

    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    struct ColumnSortType {
        int column;
        SortType type;
    };

    CListModel* m_pModel;  // owned by the widget
    QFont m_fontNotice;
    int m_nSortColumn = -1;
    bool m_bSortAscending = false;
    bool m_bLongSort = false;
    unsigned m_nExtendedStyle = 0;
    std::vector<ColumnSortType> m_arrColumnTypes;
};
