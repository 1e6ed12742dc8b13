/*
 * Shows rows of UTF-8 text, each owning a CallerRecord, as a report-style list on a QTreeView,
 * addressed by row and column index. CListModel stores the columns and rows, and CListCtrlEx
 * forwards item calls to it. A header click flips or sets the sort column and direction, finds
 * that column's registered sort type, gets a row order from SortedOrder and rebuilds the model
 * with Reorder. The selection mark is the current index's row, or -1 when there is none, and the
 * focus handlers keep the mark from appearing or losing its highlight on their own.
 */
#include "views/ListCtrlEx.h"

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

// Rows of UTF-8 cell texts, each owning its record.
class CListModel : public QAbstractTableModel {
public:
    // The header title and every cell of the column share this alignment; vertical centring is
    // added when it is read.
    struct Column {
        QString title;
        Qt::Alignment align;
    };
    // texts may hold fewer entries than there are columns, and missing cells read as empty. The
    // row owns its record, so erasing the row frees it.
    struct Row {
        std::vector<std::string> texts;
        std::unique_ptr<CallerRecord> data;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // This is a flat table: only the invisible root has rows and columns.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }

    // The stored UTF-8 text is converted on every read; roles other than text and alignment give
    // an empty variant.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        switch (role) {
            case Qt::DisplayRole:
                return QString::fromUtf8(Text(index.row(), index.column()));
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(m_columns[index.column()].align | Qt::AlignVCenter);
            default:
                return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
        if (role == Qt::DisplayRole) return m_columns[section].title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(m_columns[section].align | Qt::AlignVCenter);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // A position past the end is clamped, so inserting at 5 with 3 columns appends at 3. A row
    // gets a blank cell spliced in only if it already holds text beyond that position; shorter
    // rows stay short and read the new cell as empty.
    int InsertColumn(int at, Column column) {
        at = std::clamp(at, 0, columnCount());
        beginInsertColumns({}, at, at);
        m_columns.insert(m_columns.begin() + at, std::move(column));
        for (auto& r : m_rows)
            if (static_cast<int>(r.texts.size()) > at) r.texts.insert(r.texts.begin() + at, {});
        endInsertColumns();
        return at;
    }

    // The new row carries only its first cell's text; the other cells stay empty until SetText
    // fills them. Returns the clamped position.
    int InsertRow(int at, std::string_view text, std::unique_ptr<CallerRecord> data) {
        at = std::clamp(at, 0, rowCount());
        beginInsertRows({}, at, at);
        Row row;
        row.texts.emplace_back(text);
        row.data = std::move(data);
        m_rows.insert(m_rows.begin() + at, std::move(row));
        endInsertRows();
        return at;
    }

    bool RemoveRow(int at) {
        if (!ValidRow(at)) return false;
        beginRemoveRows({}, at, at);
        m_rows.erase(m_rows.begin() + at);
        endRemoveRows();
        return true;
    }

    void Clear() {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }

    // The row's text vector grows to reach the column: setting column 2 on a row holding one text
    // resizes it to three, leaving column 1 empty.
    bool SetText(int row, int column, std::string_view text) {
        if (!ValidRow(row) || column < 0 || column >= columnCount()) return false;
        auto& texts = m_rows[row].texts;
        if (static_cast<int>(texts.size()) <= column) texts.resize(column + 1);
        texts[column] = std::string(text);
        QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole});
        return true;
    }

    // A missing row or cell returns a static empty string. A real cell's reference lasts only
    // until its row's texts change or the rows move.
    const std::string& Text(int row, int column) const {
        static const std::string empty;
        if (!ValidRow(row) || column < 0) return empty;
        const auto& texts = m_rows[row].texts;
        return column < static_cast<int>(texts.size()) ? texts[column] : empty;
    }

    CallerRecord* Data(int row) const { return ValidRow(row) ? m_rows[row].data.get() : nullptr; }
    // Moves the record out but leaves the row in place, so a later Data call for that row returns
    // null.
    std::unique_ptr<CallerRecord> TakeData(int row) {
        return ValidRow(row) ? std::move(m_rows[row].data) : nullptr;
    }

    // Puts the rows into the given order, as if all were deleted and inserted
    // again: views drop selection and current row.
    void Reorder(const std::vector<std::size_t>& order) {
        // order[i] is the old index of the row that becomes row i, so {2, 0, 1} brings the third
        // row to the top. Old rows not listed in order are dropped with their records.
        beginResetModel();
        std::vector<Row> rows;
        rows.reserve(m_rows.size());
        for (std::size_t i : order) rows.push_back(std::move(m_rows[i]));
        m_rows = std::move(rows);
        endResetModel();
    }

    const Column& ColumnAt(int c) const { return m_columns[c]; }

private:
    bool ValidRow(int row) const { return row >= 0 && row < rowCount(); }

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

namespace {

// Verdana bold whose cell height (ascent plus descent) is 13 pixels.
QFont MakeNoticeFont() {
    QFont font(QStringLiteral("Verdana"));
    font.setWeight(QFont::Bold);
    // Tries 13 pixels down to 7 and keeps the first size whose height fits in 13; if none fits,
    // the font stays at 7.
    for (int px = 13; px > 6; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).height() <= 13) break;
    }
    return font;
}

}  // namespace

// The model is a child of the view and is freed with it; the notice font is worked out once here.
CListCtrlEx::CListCtrlEx(QWidget* parent)
    : QTreeView(parent), m_pModel(new CListModel(this)), m_fontNotice(MakeNoticeFont()) {
    setModel(m_pModel);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Single cells are selected until SetExtendedStyle asks for full rows.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setTextElideMode(Qt::ElideRight);

    // Black text on white cells, whatever the desktop's colours; the selected
    // row keeps the style's highlight.
    QPalette pal = palette();
    // Only the active and inactive groups are set; the disabled group, which applies while a sort
    // disables the list, keeps the desktop's colours.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Text, Qt::black);
        pal.setColor(group, QPalette::Base, Qt::white);
        pal.setColor(group, QPalette::AlternateBase, Qt::white);
    }
    setPalette(pal);

    QHeaderView* head = header();
    head->setSectionsClickable(true);
    head->setSectionsMovable(false);
    head->setStretchLastSection(false);
    head->setSortIndicatorShown(false);
    head->setHighlightSections(false);
    connect(head, &QHeaderView::sectionClicked, this, &CListCtrlEx::OnColumnClick);
    // The tree view's own divider handling fits the header text as well; the
    // list fits the cell texts only.
    disconnect(head, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(head, &QHeaderView::sectionHandleDoubleClicked, this, &CListCtrlEx::OnDividerDblClick);
}

CListCtrlEx::~CListCtrlEx() = default;

// Entries are appended, never replaced: if a column is registered twice, OnColumnClick uses the
// first entry.
void CListCtrlEx::SetColumnSortType(int nColumn, int nType) {
    m_arrColumnTypes.push_back({nColumn, SortTypeFromInt(nType)});
}

// The flags are kept for the label-tip check, and the full-row bit also decides between row and
// cell selection.
void CListCtrlEx::SetExtendedStyle(unsigned styles) {
    m_nExtendedStyle = styles;
    setSelectionBehavior((styles & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                         : QAbstractItemView::SelectItems);
}

int CListCtrlEx::InsertColumn(int nColumn, const QString& title, Qt::Alignment align, int nWidth) {
    int at = m_pModel->InsertColumn(nColumn, {title, align});
    header()->resizeSection(at, nWidth);
    return at;
}

int CListCtrlEx::GetColumnCount() const {
    return m_pModel->columnCount();
}

QString CListCtrlEx::GetColumnTitle(int nColumn) const {
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_pModel->ColumnAt(nColumn).title
                                                      : QString();
}

int CListCtrlEx::GetColumnWidth(int nColumn) const {
    return header()->sectionSize(nColumn);
}

int CListCtrlEx::InsertItem(int nRow, std::string_view text, std::unique_ptr<CallerRecord> data) {
    return m_pModel->InsertRow(nRow, text, std::move(data));
}

bool CListCtrlEx::SetItemText(int nRow, int nColumn, std::string_view text) {
    return m_pModel->SetText(nRow, nColumn, text);
}

std::string CListCtrlEx::GetItemText(int nRow, int nColumn) const {
    return m_pModel->Text(nRow, nColumn);
}

CallerRecord* CListCtrlEx::GetItemData(int nRow) const {
    return m_pModel->Data(nRow);
}

std::unique_ptr<CallerRecord> CListCtrlEx::TakeItemData(int nRow) {
    return m_pModel->TakeData(nRow);
}

int CListCtrlEx::GetItemCount() const {
    return m_pModel->rowCount();
}

bool CListCtrlEx::DeleteItem(int nRow) {
    return m_pModel->RemoveRow(nRow);
}

void CListCtrlEx::DeleteAllItems() {
    m_pModel->Clear();
}

// The mark follows the current index, not the selection, so a row can be marked while nothing is
// selected.
int CListCtrlEx::GetSelectionMark() const {
    QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CListCtrlEx::SelectItem(int nRow) {
    if (nRow < 0 || nRow >= GetItemCount()) return;
    selectionModel()->setCurrentIndex(
        m_pModel->index(nRow, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool CListCtrlEx::IsItemSelected(int nRow) const {
    if (nRow < 0 || nRow >= GetItemCount()) return false;
    // Without full-row selection only some cells of a row may be selected.
    for (int c = 0; c < GetColumnCount(); ++c)
        if (selectionModel()->isSelected(m_pModel->index(nRow, c))) return true;
    return false;
}

// selectedIndexes lists one entry per selected cell, so a full row in three columns gives three
// entries; sorting and unique count that row once.
int CListCtrlEx::GetSelectedCount() const {
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return static_cast<int>(std::unique(rows.begin(), rows.end()) - rows.begin());
}

// The rectangle spans the whole viewport width and is moved into the list's own coordinates, which
// puts it below the header. A row out of range gives an empty rectangle.
QRect CListCtrlEx::GetItemRect(int nRow) const {
    if (nRow < 0 || nRow >= GetItemCount()) return {};
    QRect r = visualRect(m_pModel->index(nRow, 0));
    r.setLeft(0);
    r.setRight(viewport()->width() - 1);
    return r.translated(viewport()->mapTo(this, QPoint(0, 0)));
}

QString CListCtrlEx::NoticeText() const {
    return m_bSortAscending ? QStringLiteral("Ascending Sort...")
                            : QStringLiteral("Descending Sort...");
}

// Clicking the sorted column again flips the direction, and another column starts ascending:
// column 2 clicked twice sorts ascending then descending, and column 0 next sorts ascending. A
// column with no registered type sorts as text.
void CListCtrlEx::OnColumnClick(int nColumn) {
    if (nColumn == m_nSortColumn) {
        m_bSortAscending = !m_bSortAscending;
    } else {
        m_nSortColumn = nColumn;
        m_bSortAscending = true;
    }
    SortType type = sortText;
    for (const auto& r : m_arrColumnTypes) {
        if (r.column == nColumn) {
            type = r.type;
            break;
        }
    }
    SortByColumn(nColumn, m_bSortAscending, type);
    // Leaves no selection and no mark, so GetSelectionMark returns -1 after every header-click
    // sort.
    ClearSelection();
}

void CListCtrlEx::SortByColumn(int nColumn, bool bAscending, SortType type) {
    // Disabling the list takes its focus away, so whether it had focus is noted first and restored
    // at the end.
    const bool hadFocus = hasFocus();
    // Disabling the list disables its header, a child widget, with it: no
    // second column click can arrive while the rows move.
    setEnabled(false);
    const int n = GetItemCount();
    // Above kLongSortRows rows, the notice is painted at once, before the sort holds up the event
    // loop.
    if (n > kLongSortRows) {
        m_bLongSort = true;
        viewport()->repaint();
    }

    std::vector<std::string_view> texts;
    texts.reserve(n);
    // These are views into the model's own strings, so no text is copied for the sort.
    for (int i = 0; i < n; ++i) texts.push_back(m_pModel->Text(i, nColumn));
    std::vector<std::size_t> order = SortedOrder(texts, type, bAscending);
    texts.clear();  // the views point into the rows about to move
    m_pModel->Reorder(order);

    m_bLongSort = false;
    setEnabled(true);
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void CListCtrlEx::ClearSelection() {
    if (GetSelectionMark() == -1 && !selectionModel()->hasSelection()) return;
    selectionModel()->clearSelection();
    // NoUpdate removes the current index, and with it the mark, without touching the selection.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CListCtrlEx::OnDividerDblClick(int nColumn) {
    int width = sizeHintForColumn(nColumn);
    if (width < 0) width = header()->sectionSizeHint(nColumn);  // no rows: fit the title
    header()->resizeSection(nColumn, width);
    emit DividerDblClick(nColumn);
}

void CListCtrlEx::paintEvent(QPaintEvent* event) {
    if (!m_bLongSort) {
        QTreeView::paintEvent(event);
        return;
    }
    // The notice stands in for the rows until the sort ends.
    QPainter painter(viewport());
    // The area is cleared with the palette's base brush, and the notice is drawn 8 pixels in and 5
    // down, on one line.
    painter.fillRect(event->rect(), palette().brush(QPalette::Base));
    painter.setFont(m_fontNotice);
    painter.setPen(Qt::black);
    painter.drawText(QRect(8, 5, viewport()->width(), viewport()->height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, NoticeText());
}

void CListCtrlEx::focusInEvent(QFocusEvent* event) {
    // This is read before the base handler runs, because that handler may make the first row
    // current.
    const bool hadCurrent = currentIndex().isValid();
    QTreeView::focusInEvent(event);
    // The item view marks the first row when focus arrives by keyboard; a list
    // keeps no mark until the user picks a row.
    if (!hadCurrent && currentIndex().isValid() && event->reason() != Qt::MouseFocusReason)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CListCtrlEx::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    // If the marked row has lost its selection, the whole row is selected again so it stays
    // highlighted without focus.
    int mark = GetSelectionMark();
    if (mark != -1 && !IsItemSelected(mark)) SelectItem(mark);
}

bool CListCtrlEx::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Label tips: the whole text of a cell that does not fit its column.
        auto* help = static_cast<QHelpEvent*>(event);
        QModelIndex index = indexAt(help->pos());
        if ((m_nExtendedStyle & LVS_EX_LABELTIP) && index.isValid()) {
            QString text = index.data().toString();
            QRect cell = visualRect(index);
            // A cell counts as too narrow when its text plus 8 pixels of margin is wider than the
            // cell.
            if (QFontMetrics(font()).horizontalAdvance(text) + 8 > cell.width()) {
                QToolTip::showText(help->globalPos(), text, viewport(), cell);
                return true;
            }
        }
        // In every other case any open tip is hidden and the event is consumed, so the tree view
        // shows no tip of its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QTreeView::viewportEvent(event);
}
