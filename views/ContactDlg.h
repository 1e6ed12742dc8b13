#pragma once
// The contact editor: name, number and the phrase spoken when the contact
// calls, with a button that speaks the phrase at once. Works on a record its
// caller owns and writes it only on OK; the call time is never touched.

#include <QDialog>
#include <QString>

#include "records/CallerRecord.h"

class QLineEdit;
class QPushButton;

class CContactDlg : public QDialog {
    Q_OBJECT

public:
    // Limits in bytes of UTF-8, so every text fits its field with its NUL.
    static constexpr int kNameLimit = 259;
    static constexpr int kNumberLimit = 24;
    static constexpr int kSpeakLimit = 259;

    // `parent` is the window the editor runs over (the record list dialog);
    // its parent in turn is the main window, which speaks the try-out text.
    explicit CContactDlg(QWidget* parent = nullptr);

    QString m_strTitle;                 // caption while the dialog runs
    CallerRecord* m_pRecord = nullptr;  // shown, and filled on OK; not owned

    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* NumberEdit() const { return m_pNumber; }
    QLineEdit* SpeakEdit() const { return m_pSpeak; }

    void reject() override;  // Cancel, Escape, close box: IDCANCEL

protected:
    void OnInitDialog();
    void OnOK();
    void OnSpeakNow();
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pNumber = nullptr;
    QLineEdit* m_pSpeak = nullptr;
    QPushButton* m_pOK = nullptr;
    bool m_bInitialised = false;
};
