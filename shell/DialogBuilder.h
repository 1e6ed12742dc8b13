#pragma once
// Turns a dialog template (res/DialogTemplate.h) into Qt widgets.
//
//   class CMyDlg : public QDialog {
//       CMyDlg() { BuildDialog(this, *FindDialogTemplate(IDD_MY)); }
//       void Foo() { FindControlAs<QPushButton>(this, IDC_BAR)->setEnabled(false); }
//   };
//
// - Every control becomes a child of `dialog`, placed and sized by converting
//   its dialog units with the base units of the dialog's font (BaseUnitsOf).
//   The dialog gets the template's caption and a fixed client size (no
//   sizing border); with WS_MINIMIZEBOX it gets a minimise button.
// - One-line texts (static texts one line high, check boxes) that do not fit
//   their box in the desktop's font grow to the right into free room (never
//   past the dialog's right margin or into a neighbour); nothing shrinks.
// - Tab order is template order; controls without WS_TABSTOP take the focus
//   only by mouse. Group boxes sit behind the other controls and let clicks
//   through, as on Windows.
// - Widgets by kind: PushButton/DefPushButton -> QPushButton (the default one
//   is setDefault(true)); AutoCheckBox -> QCheckBox; ComboDropList ->
//   QComboBox (never sorts; its height is the font's, cy only bounds the
//   list); Static -> QLabel (plain text, word wrap, top-left); GroupBox ->
//   QGroupBox; Icon -> QLabel with the application's window icon; Edit ->
//   QLineEdit / QPlainTextEdit; ListView -> QTreeView unless the factory
//   supplies the widget.
// - `factory` may create any control itself (return the new widget, parented
//   to `parent`) or return nullptr to let the builder create the default one;
//   the builder still places it, applies WS_DISABLED and tab order and
//   records its id.
// - A control is found again by its id with FindControl / FindControlAs
//   (ids of -1 are not looked up). Its objectName is the template name; the
//   property "belvoxTemplateIndex" holds its position in the template.

#include <QWidget>
#include <functional>

#include "res/DialogTemplate.h"

class QFont;

using ControlFactory = std::function<QWidget*(const ControlTemplate&, QWidget* parent)>;

// Base units of `font`: average width of the 52 letters, rounded as the
// window system does, and the font's line height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// Creates the template's controls inside `dialog` (see above). Returns the
// base units used, so callers can place things of their own the same way.
DialogBaseUnits BuildDialog(QWidget* dialog, const DialogTemplate& tpl,
                            const ControlFactory& factory = {});

// The control with `id` inside `dialog`, or nullptr.
QWidget* FindControl(const QWidget* dialog, int id);
template <class T>
T* FindControlAs(const QWidget* dialog, int id) {
    return qobject_cast<T*>(FindControl(dialog, id));
}
// The template id of a built control, or -1.
int ControlId(const QWidget* control);

// A caption without its mnemonic marks: "&Start" -> "Start", "&&" -> "&".
QString StripMnemonic(const QString& text);
