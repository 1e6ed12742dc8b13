#pragma once
// The options dialog, template IDD_OPTIONS: start at log-on (the XDG
// autostart entry, read and written by the dialog itself), speak and pop-up
// switches (handed in and back through the two members). OK is button 1001
// and the default; Cancel, Escape and the close box end with IDCANCEL.

#include <QDialog>
#include <cstdint>
#include <string>

class COptionsDlg final : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* parent = nullptr);

    std::int32_t m_bSpeak = 0;
    std::int32_t m_bPopup = 0;

    // Where the entry lives and which program it starts; the real ones by
    // default, a temporary folder in tests.
    std::string m_strAutostartDir;
    std::string m_strProgramPath;

    // Runs the dialog: IDOK (1) or IDCANCEL (2).
    int DoModal();
    // The initialisation DoModal runs first; public so tests can drive the
    // dialog without a nested loop.
    void OnInitDialog();
    void OnOkClicked();

    void reject() override;
};
