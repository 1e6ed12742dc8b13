#include "views/CallLogDlg.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

#include "res/DialogTemplate.h"
#include "res/Resource.h"
#include "shell/DialogBuilder.h"
#include "views/ContactDlg.h"
#include "views/ListCtrlEx.h"
#include "views/RecordOrder.h"

// Column widths are given in pixels of the classic dialog font, whose average
// character is 6 pixels wide; they grow with the desktop's font as the
// dialog itself does, so the call times fit their column.
int CCallLogDlg::ColumnWidth(int nClassicPixels) const {
    constexpr int kClassicCharWidth = 6;
    return (nClassicPixels * m_nCharWidth + kClassicCharWidth / 2) / kClassicCharWidth;
}

CCallLogDlg::CCallLogDlg(QWidget* parent) : QDialog(parent) {
    m_nCharWidth = BuildDialog(this, *FindDialogTemplate(IDD_RECORD_LIST),
                               [this](const ControlTemplate& c, QWidget* p) -> QWidget* {
                                   if (c.id != IDC_RECORD_LIST) return nullptr;
                                   m_List = new CListCtrlEx(p);
                                   return m_List;
                               })
                       .avgCharWidth;
    connect(m_List, &QWidget::customContextMenuRequested, this, &CCallLogDlg::OnContextMenu);
}

CCallLogDlg::~CCallLogDlg() = default;

void CCallLogDlg::showEvent(QShowEvent* event) {
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CCallLogDlg::OnInitDialog() {
    setWindowTitle(m_strTitle);
    m_List->SetExtendedStyle(CListCtrlEx::LVS_EX_FULLROWSELECT | CListCtrlEx::LVS_EX_LABELTIP);
    m_List->InsertColumn(0, QStringLiteral("Name"), Qt::AlignLeft, ColumnWidth(130));
    m_List->InsertColumn(1, QStringLiteral("Phone Number"), Qt::AlignLeft, ColumnWidth(100));
    m_List->InsertColumn(
        2, m_bPhoneBook ? QStringLiteral("Last Call Time") : QStringLiteral("Call Time"),
        Qt::AlignLeft, ColumnWidth(175));
    for (int column : {kColumnName, kColumnNumber, kColumnTime})
        m_List->SetColumnSortType(column, RecordColumnSortType(column));
    // Every row goes in at the top, so the list shows the table reversed:
    // the newest call first.
    if (m_pRecords) {
        for (const auto& record : *m_pRecords) {
            if (!record) continue;
            auto copy = std::make_unique<CallerRecord>(*record);
            const CallerRecord& shown = *copy;
            m_List->InsertItem(0, FieldText(shown.szName), std::move(copy));
            ShowRecord(0, shown);
        }
    }
    m_List->setFocus(Qt::OtherFocusReason);
}

void CCallLogDlg::ShowRecord(int nRow, const CallerRecord& record) {
    for (int column : {kColumnName, kColumnNumber, kColumnTime})
        m_List->SetItemText(nRow, column, RecordCellText(record, column));
}

void CCallLogDlg::BuildContextMenu(QMenu& menu) const {
    auto add = [&menu](const char* text, int id) {
        QAction* a = menu.addAction(QString::fromLatin1(text));
        a->setData(id);
    };
    if (!m_bPhoneBook) {
        add("Clear All Calls", ID_CLEAR_CALLS);
        return;
    }
    add("Add New Contact", ID_ADD_CONTACT);
    if (m_List->GetSelectionMark() != -1) {
        menu.addSeparator();
        add("Edit Contact", ID_EDIT_CONTACT);
        add("Delete Contact", ID_DELETE_CONTACT);
    }
    menu.addSeparator();
    add("Save PhoneBook and Exit", ID_SAVE_PHONEBOOK);
}

QPoint CCallLogDlg::ContextMenuPosition(const QPoint& cursorGlobal) const {
    const int mark = m_List->GetSelectionMark();
    if (mark == -1) return cursorGlobal;
    // Below the top of the marked row; across, where the cursor is in the
    // dialog, counted from the list's left edge.
    const QPoint listOnScreen = m_List->mapToGlobal(QPoint(0, 0));
    const QPoint cursorInDialog = mapFromGlobal(cursorGlobal);
    return {listOnScreen.x() + cursorInDialog.x(),
            listOnScreen.y() + m_List->GetItemRect(mark).top() + 15};
}

void CCallLogDlg::OnContextMenu() {
    const int mark = m_List->GetSelectionMark();
    QMenu menu(this);
    BuildContextMenu(menu);
    if (mark != -1) m_List->SelectItem(mark);
    const QPoint where = ContextMenuPosition(QCursor::pos());
    QAction* chosen = menu.exec(where);
    if (chosen) OnCommand(chosen->data().toInt());
}

bool CCallLogDlg::OnCommand(int nId) {
    switch (nId) {
        case ID_ADD_CONTACT:
            OnAddContact();
            return true;
        case ID_EDIT_CONTACT:
            OnEditContact();
            return true;
        case ID_DELETE_CONTACT:
            OnDeleteContact();
            return true;
        case ID_SAVE_PHONEBOOK:
            OnSavePhoneBook();
            return true;
        case ID_CLEAR_CALLS:
            OnClearCalls();
            return true;
        default:
            return false;
    }
}

void CCallLogDlg::OnAddContact() {
    auto record = NewCallerRecord();
    SetRecordField(record->szName, "Friend");
    SetRecordField(record->szPhoneNumber, "5557771212");
    SetRecordField(record->szSpeakText, "Incoming call from Friend");
    CContactDlg editor(this);
    editor.m_strTitle = QStringLiteral("Add New Contact");
    editor.m_pRecord = record.get();
    if (editor.exec() != IDOK) return;  // the record goes with `record`
    // The new row is not put into any sort order.
    const CallerRecord& shown = *record;
    m_List->InsertItem(0, FieldText(shown.szName), std::move(record));
    m_List->SetItemText(0, 1, FieldText(shown.szPhoneNumber));
    m_List->SetItemText(0, 2, "none");
}

void CCallLogDlg::OnEditContact() {
    const int mark = m_List->GetSelectionMark();
    if (mark == -1) return;
    CallerRecord* record = m_List->GetItemData(mark);
    if (!record) return;
    CContactDlg editor(this);
    editor.m_strTitle = QStringLiteral("Edit Contact");
    editor.m_pRecord = record;  // the row's own copy, changed in place on OK
    if (editor.exec() != IDOK) return;
    ShowRecord(mark, *record);
}

void CCallLogDlg::OnDeleteContact() {
    const int mark = m_List->GetSelectionMark();
    if (mark == -1) return;
    m_List->DeleteItem(mark);  // frees the row's record; no question asked
}

void CCallLogDlg::OnSavePhoneBook() {
    if (m_pRecords) {
        // The table becomes the list read from the bottom up: unsorted, that
        // is its old order followed by the contacts added here.
        m_pRecords->clear();
        for (int i = m_List->GetItemCount() - 1; i >= 0; --i) {
            auto record = m_List->TakeItemData(i);
            if (record) m_pRecords->push_back(std::move(record));
        }
    }
    done(IDOK);
}

void CCallLogDlg::OnClearCalls() {
    // Calls that arrived while the view was open go too; the file is written
    // again only by the next call.
    if (m_pRecords) m_pRecords->clear();
    m_List->DeleteAllItems();
}

void CCallLogDlg::FreeRows() {
    m_List->DeleteAllItems();
}

void CCallLogDlg::reject() {
    done(IDCANCEL);
}

void CCallLogDlg::done(int result) {
    // However the dialog ends, copies, new contacts and edits still held by
    // the rows are discarded; the table is left as it is.
    QDialog::done(result);
    FreeRows();
}

void CCallLogDlg::keyPressEvent(QKeyEvent* event) {
    // Without buttons, Enter is the dialog's OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            done(IDOK);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void ShowCallLog(QWidget* mainWindow, CallerTable& callLog) {
    CCallLogDlg dlg(mainWindow);
    dlg.m_strTitle = QStringLiteral("Incoming Call Log");
    dlg.m_pRecords = &callLog;
    dlg.m_bPhoneBook = 0;
    dlg.exec();  // the result does not matter; the call log is not saved here
}

int ShowPhoneBook(QWidget* mainWindow, CallerTable& phoneBook,
                  const std::function<void()>& savePhoneBook) {
    CCallLogDlg dlg(mainWindow);
    dlg.m_strTitle = QStringLiteral("PhoneBook");
    dlg.m_pRecords = &phoneBook;
    dlg.m_bPhoneBook = 1;
    const int result = dlg.exec();
    if (result == IDOK && savePhoneBook) savePhoneBook();
    return result;
}
