/*
 * Builds Qt widgets from a dialog template measured in dialog units. BuildDialog derives base
 * units from the dialog's font, sizes the window and sets its flags. It then creates each control,
 * through the caller's factory or CreateDefault, places it, gives it a focus policy, and chains it
 * into the tab order in template order. Every control is tagged with its template id under
 * kIdProperty, which is what FindControl and ControlId later read. After all controls exist,
 * WidenToFit lets one-line labels and check boxes grow into free room on their right.
 */
#include "shell/DialogBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace {

// BuildDialog writes this property and both lookups read it; renaming it in one place breaks
// FindControl and ControlId.
constexpr const char* kIdProperty = "belvoxControlId";
constexpr int kIconPixels = 32;  // the system icon size a static icon control takes

QString ToQ(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

QWidget* CreateDefault(const ControlTemplate& c, QWidget* parent) {
    using namespace dlgstyle;
    const QString text = ToQ(c.text);
    switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* b = new QPushButton(text, parent);
            // Every button takes Enter while it has focus; only the DefPushButton kind is also the
            // dialog's default.
            b->setAutoDefault(true);  // a focused button takes Enter, as on Windows
            b->setDefault(c.kind == ControlKind::DefPushButton);
            return b;
        }
        case ControlKind::AutoCheckBox:
            return new QCheckBox(text, parent);
        case ControlKind::ComboDropList: {
            auto* cb = new QComboBox(parent);
            cb->setEditable(false);
            cb->setInsertPolicy(QComboBox::InsertAtBottom);
            return cb;
        }
        case ControlKind::Static: {
            auto* l = new QLabel(parent);
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Unless SS_NOPREFIX is set, '&' markers are removed, since a plain-text QLabel would
            // show them literally.
            l->setText((c.style & SS_NOPREFIX) ? text : StripMnemonic(text));
            return l;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(text, parent);
        case ControlKind::Icon: {
            auto* l = new QLabel(parent);
            l->setPixmap(QApplication::windowIcon().pixmap(kIconPixels, kIconPixels));
            return l;
        }
        case ControlKind::Edit: {
            // A multi-line edit ignores both the template text and ES_NUMBER.
            if (c.style & ES_MULTILINE) {
                auto* e = new QPlainTextEdit(parent);
                e->setReadOnly(c.style & ES_READONLY);
                return e;
            }
            auto* e = new QLineEdit(text, parent);
            e->setReadOnly(c.style & ES_READONLY);
            if (c.style & ES_NUMBER)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
            return e;
        }
        case ControlKind::ListView: {
            auto* v = new QTreeView(parent);
            v->setRootIsDecorated(false);
            v->setUniformRowHeights(true);
            return v;
        }
    }
    return nullptr;
}

bool TakesFocus(const QWidget* w) {
    return w->focusPolicy() != Qt::NoFocus;
}

// A one-line text control whose text is wider than its template box (desktop
// fonts are often wider than the one the template was drawn for) grows to
// the right, into free room only: never past the dialog's right margin, never
// into a control beside it. It never shrinks, and multi-line texts keep
// their box and wrap.
void WidenToFit(const std::vector<std::pair<const ControlTemplate*, QWidget*>>& built,
                const DialogBaseUnits& base, int clientWidth) {
    // Growth is capped 4 dialog units short of the client's right edge and 2 units short of any
    // neighbour.
    const int rightLimit = clientWidth - DluToPixelsX(4, base);
    const int gap = DluToPixelsX(2, base);
    for (const auto& [c, w] : built) {
        const bool oneLineStatic =
            c->kind == ControlKind::Static && w->height() < 2 * base.fontHeight;
        if (!oneLineStatic && c->kind != ControlKind::AutoCheckBox) continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && oneLineStatic)
            label->setWordWrap(false);
        const int needed = w->sizeHint().width();
        if (needed <= w->width()) continue;
        int right = rightLimit;
        const QRect me = w->geometry();
        for (const auto& [oc, ow] : built) {
            // Group boxes are skipped because they frame other controls rather than sit beside
            // them.
            if (ow == w || oc->kind == ControlKind::GroupBox) continue;
            const QRect other = ow->geometry();
            const bool sameBand = other.top() < me.bottom() && other.bottom() > me.top();
            // A control counts as a neighbour if it overlaps vertically and starts at or right of
            // this control's right edge.
            if (sameBand && other.left() >= me.right()) right = std::min(right, other.left() - gap);
        }
        // Example: left 10, needed 200, cap 150 gives width 140. A control already 140 or wider is
        // left as it is, so nothing ever shrinks.
        const int width = std::min(needed, right - me.left());
        if (width > me.width()) w->resize(width, me.height());
    }
}

}  // namespace

// "&Save" becomes "Save", "A && B" becomes "A & B", and a lone trailing '&' is dropped.
QString StripMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics fm(font);
    // The average character width is derived from the advance of these 52 letters; the vertical
    // base unit is the font height.
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {AverageCharWidthFromLetters(letters), fm.height()};
}

DialogBaseUnits BuildDialog(QWidget* dialog, const DialogTemplate& tpl,
                            const ControlFactory& factory) {
    using namespace dlgstyle;
    const DialogBaseUnits base = BaseUnitsOf(dialog->font());

    dialog->setWindowTitle(ToQ(tpl.caption));
    const PixelRect client = DluToPixels(0, 0, tpl.cx, tpl.cy, base);
    dialog->setFixedSize(client.cx, client.cy);
    if (dialog->isWindow()) {
        // WS_EX_APPWINDOW makes a top-level Qt::Window, otherwise a Qt::Dialog. With
        // CustomizeWindowHint, only the hints added below appear, so there is never a maximise
        // button.
        Qt::WindowFlags flags = (tpl.exStyle & WS_EX_APPWINDOW) ? Qt::Window : Qt::Dialog;
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (tpl.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (tpl.style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        dialog->setWindowFlags(flags);
        // The fixed size is applied again after setWindowFlags, which calls setParent and so hides
        // and re-creates the window.
        dialog->setFixedSize(client.cx, client.cy);
    }

    QWidget* previousFocusable = nullptr;
    std::vector<std::pair<const ControlTemplate*, QWidget*>> built;
    for (const ControlTemplate& c : tpl.controls) {
        // A null result from the factory falls back to the defaults, so a factory needs to handle
        // only the controls it customises.
        QWidget* w = factory ? factory(c, dialog) : nullptr;
        if (!w) w = CreateDefault(c, dialog);
        // Reparenting puts factory-built widgets among the dialog's direct children, which is the
        // only place FindControl looks.
        if (w->parentWidget() != dialog) w->setParent(dialog);
        w->setProperty(kIdProperty, c.id);
        w->setProperty("belvoxTemplateIndex", static_cast<int>(built.size()));
        w->setObjectName(ToQ(c.name));

        PixelRect r = DluToPixels(c.x, c.y, c.cx, c.cy, base);
        // A drop list's height comes from its size hint, not from the template's cy.
        if (c.kind == ControlKind::ComboDropList) r.cy = w->sizeHint().height();
        // An icon whose template size is 0 by 0 gets the 32-pixel icon size.
        if (c.kind == ControlKind::Icon && c.cx == 0 && c.cy == 0) r.cx = r.cy = kIconPixels;
        w->setGeometry(r.x, r.y, r.cx, r.cy);

        if (c.kind == ControlKind::GroupBox) {
            // Windows group boxes are siblings drawn behind the controls they frame.
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
            w->setFocusPolicy(Qt::NoFocus);
            w->lower();
        } else if (c.kind == ControlKind::Static || c.kind == ControlKind::Icon) {
            w->setFocusPolicy(Qt::NoFocus);
        } else {
            // Controls without WS_TABSTOP can still be clicked into focus. They are chained below
            // as well, but Tab passes over them.
            w->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        }
        if (c.style & WS_DISABLED) w->setEnabled(false);

        if (TakesFocus(w)) {
            if (previousFocusable) QWidget::setTabOrder(previousFocusable, w);
            previousFocusable = w;
        }
        built.emplace_back(&c, w);
    }
    // Widening waits until every control exists so that the neighbours' geometry is known.
    WidenToFit(built, base, client.cx);
    return base;
}

QWidget* FindControl(const QWidget* dialog, int id) {
    // -1 never matches. Only direct children are searched, and if two controls share an id, the
    // first one found is returned.
    if (id == -1) return nullptr;
    const auto children = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        const QVariant v = w->property(kIdProperty);
        if (v.isValid() && v.toInt() == id) return w;
    }
    return nullptr;
}

int ControlId(const QWidget* control) {
    const QVariant v = control ? control->property(kIdProperty) : QVariant();
    // A null widget or one built without a template id gives -1, the same value FindControl
    // refuses.
    return v.isValid() ? v.toInt() : -1;
}
