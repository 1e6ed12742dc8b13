#pragma once
// The record list dialog: the call log or the phone book as a sortable
// three-column list. Rows hold private copies of the records; the table
// itself changes only on "Clear All Calls" and "Save PhoneBook and Exit".

#include <QDialog>
#include <QString>
#include <functional>

#include "records/CallerRecord.h"

class CListCtrlEx;
class QMenu;

class CCallLogDlg : public QDialog {
    Q_OBJECT

public:
    // `parent` is the main window; the contact editor finds it through this
    // dialog to have its try-out text spoken.
    explicit CCallLogDlg(QWidget* parent = nullptr);
    ~CCallLogDlg() override;

    QString m_strTitle;                 // caption while the dialog runs
    CallerTable* m_pRecords = nullptr;  // the table shown; not owned
    int m_bPhoneBook = 0;               // 0: call-log view, 1: phone-book view
    CListCtrlEx* m_List = nullptr;      // the list, control 1010

    // A context-menu command: 150..153, 155. Returns whether it was one.
    bool OnCommand(int nId);

    // The context menu for the current selection mark, and where it opens
    // for a cursor at `cursorGlobal`.
    void BuildContextMenu(QMenu& menu) const;
    QPoint ContextMenuPosition(const QPoint& cursorGlobal) const;

    void reject() override;  // Escape, close box: IDCANCEL
    void done(int result) override;

    // A width in pixels of the classic dialog font, in this dialog's font.
    int ColumnWidth(int nClassicPixels) const;

protected:
    void OnInitDialog();
    void OnContextMenu();
    void OnAddContact();
    void OnEditContact();
    void OnDeleteContact();
    void OnSavePhoneBook();
    void OnClearCalls();
    // Frees every copy the rows still hold.
    void FreeRows();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sets a row's three cells from its record.
    void ShowRecord(int nRow, const CallerRecord& record);
    bool m_bInitialised = false;
    int m_nCharWidth = 6;  // average character width of the dialog font
};

// The main window's "&Call Log" button: the call log, read-only apart from
// clearing it. Nothing is saved here.
void ShowCallLog(QWidget* mainWindow, CallerTable& callLog);

// The main window's "&Phonebook" button: the phone book with its editing
// commands; `savePhoneBook` runs after the dialog ends with IDOK.
int ShowPhoneBook(QWidget* mainWindow, CallerTable& phoneBook,
                  const std::function<void()>& savePhoneBook);
