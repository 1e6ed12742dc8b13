#include "views/ContactDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "res/DialogTemplate.h"
#include "res/Resource.h"
#include "shell/DialogBuilder.h"
#include "shell/Events.h"

namespace {

// Refuses any change that would make the text longer than a number of UTF-8
// bytes, or (for the number) put anything but digits in it.
class CFieldValidator : public QValidator {
public:
    CFieldValidator(int maxBytes, bool digitsOnly, QObject* parent)
        : QValidator(parent), m_nMaxBytes(maxBytes), m_bDigitsOnly(digitsOnly) {}

    State validate(QString& input, int&) const override {
        if (input.toUtf8().size() > m_nMaxBytes) return Invalid;
        if (m_bDigitsOnly) {
            for (QChar c : input)
                if (c < u'0' || c > u'9') return Invalid;
        }
        return Acceptable;
    }

private:
    int m_nMaxBytes;
    bool m_bDigitsOnly;
};

// The captions sit left of their edits and were sized for the classic dialog
// font; where the desktop's font needs more room, a caption grows to the
// left (its right edge stays by the edit) instead of wrapping out of sight.
void FitCaptions(QWidget* dialog) {
    for (QLabel* label : dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 1;
        if (needed <= label->width()) continue;
        const int right = label->geometry().right();
        const int left = std::max(0, right + 1 - needed);
        label->setGeometry(left, label->y(), right + 1 - left, label->height());
    }
}

QString FieldToQ(std::string_view field) {
    return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

}  // namespace

CContactDlg::CContactDlg(QWidget* parent) : QDialog(parent) {
    BuildDialog(this, *FindDialogTemplate(IDD_CONTACT));
    FitCaptions(this);
    m_pName = FindControlAs<QLineEdit>(this, IDC_CONTACT_NAME);
    m_pNumber = FindControlAs<QLineEdit>(this, IDC_CONTACT_NUMBER);
    m_pSpeak = FindControlAs<QLineEdit>(this, IDC_CONTACT_SPEAK);
    m_pOK = FindControlAs<QPushButton>(this, IDC_CONTACT_OK);
    connect(m_pOK, &QPushButton::clicked, this, &CContactDlg::OnOK);
    connect(FindControlAs<QPushButton>(this, IDCANCEL), &QPushButton::clicked, this,
            &CContactDlg::reject);
    connect(FindControlAs<QPushButton>(this, IDC_CONTACT_TRY), &QPushButton::clicked, this,
            &CContactDlg::OnSpeakNow);
}

void CContactDlg::showEvent(QShowEvent* event) {
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CContactDlg::OnInitDialog() {
    setWindowTitle(m_strTitle);
    m_pName->setValidator(new CFieldValidator(kNameLimit, false, m_pName));
    m_pNumber->setValidator(new CFieldValidator(kNumberLimit, true, m_pNumber));
    m_pSpeak->setValidator(new CFieldValidator(kSpeakLimit, false, m_pSpeak));
    if (m_pRecord) {
        m_pName->setText(FieldToQ(FieldText(m_pRecord->szName)));
        m_pNumber->setText(FieldToQ(FieldText(m_pRecord->szPhoneNumber)));
        m_pSpeak->setText(FieldToQ(FieldText(m_pRecord->szSpeakText)));
    }
    // The first tab stop, OK, takes the focus: Enter confirms at once.
    m_pOK->setFocus(Qt::TabFocusReason);
}

void CContactDlg::OnOK() {
    if (m_pRecord) {
        // The limits keep each text inside its field; SetRecordField would
        // still cut on a character boundary should one ever be longer.
        SetRecordField(m_pRecord->szName, m_pName->text().toStdString());
        SetRecordField(m_pRecord->szPhoneNumber, m_pNumber->text().toStdString());
        SetRecordField(m_pRecord->szSpeakText, m_pSpeak->text().toStdString());
    }
    done(IDOK);
}

void CContactDlg::reject() {
    done(IDCANCEL);
}

void CContactDlg::OnSpeakNow() {
    std::string text = m_pSpeak->text().toStdString();
    text.resize(Utf8FitLength(text, kSpeakLimit));
    // The editor runs over the record list, which runs over the main window.
    QWidget* owner = parentWidget();
    QWidget* mainWindow = owner ? owner->parentWidget() : nullptr;
    if (!mainWindow) return;  // nowhere to post: the text is dropped here
    QCoreApplication::postEvent(mainWindow, new CSpeakTextEvent(std::move(text)));
}
