/*
 * Runs the options dialog built from its template: OnInitDialog loads the check boxes from the
 * autostart entry and the two switch members, and OK writes them back before ending with IDOK.
 * Callers set m_bSpeak and m_bPopup before DoModal and read them after an IDOK result.
 */
#include "shell/OptionsDlg.h"

#include <QCheckBox>
#include <QPushButton>

#include "res/Resource.h"
#include "shell/Autostart.h"
#include "shell/DialogBuilder.h"

COptionsDlg::COptionsDlg(QWidget* parent)
    : QDialog(parent), m_strAutostartDir(AutostartDir()), m_strProgramPath(ProgramPath()) {
    BuildDialog(this, *FindDialogTemplate(IDD_OPTIONS));
    connect(FindControlAs<QPushButton>(this, IDC_OPTIONS_OK), &QPushButton::clicked, this,
            &COptionsDlg::OnOkClicked);
    connect(FindControlAs<QPushButton>(this, IDCANCEL), &QPushButton::clicked, this,
            &COptionsDlg::reject);
}

void COptionsDlg::OnInitDialog() {
    FindControlAs<QCheckBox>(this, IDC_STARTUP)
        ->setChecked(IsRunEntryPresent(m_strAutostartDir, m_strProgramPath));
    FindControlAs<QCheckBox>(this, IDC_SPEAK)->setChecked(m_bSpeak != 0);
    FindControlAs<QCheckBox>(this, IDC_POPUP)->setChecked(m_bPopup != 0);
}

int COptionsDlg::DoModal() {
    // Runs before exec rather than in the constructor, because callers set the members after
    // construction.
    OnInitDialog();
    return exec();
}

void COptionsDlg::OnOkClicked() {
    // The autostart entry is written at once on OK, while the two switches only reach the caller
    // through the members.
    SetRunEntry(m_strAutostartDir, m_strProgramPath,
                FindControlAs<QCheckBox>(this, IDC_STARTUP)->isChecked());
    m_bSpeak = FindControlAs<QCheckBox>(this, IDC_SPEAK)->isChecked() ? 1 : 0;
    m_bPopup = FindControlAs<QCheckBox>(this, IDC_POPUP)->isChecked() ? 1 : 0;
    done(IDOK);
}

void COptionsDlg::reject() {
    // Escape and the close box land here, leaving the members untouched.
    done(IDCANCEL);
}
