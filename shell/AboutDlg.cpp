/*
 * Builds the About box from template IDD_ABOUT and makes its OK button end the dialog with IDOK.
 */
#include "shell/AboutDlg.h"

#include <QPushButton>

#include "res/Resource.h"
#include "shell/DialogBuilder.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    BuildDialog(this, *FindDialogTemplate(IDD_ABOUT));
    if (auto* ok = FindControlAs<QPushButton>(this, IDOK))
        connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
}
