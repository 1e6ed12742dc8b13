// The template builder: placement by dialog units, tab order, lookup by id.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "res/DialogTemplate.h"
#include "res/Resource.h"
#include "shell/DialogBuilder.h"

namespace {

// Parameterised over dialog template ids. Each test looks up the template and builds it into a
// fresh QDialog.
class BuiltDialog : public ::testing::TestWithParam<int> {};

// The returned base units are those of the dialog's own font. The dialog's size comes from the
// template's cx and cy through those units, and min size equals max size, so the user cannot
// resize it.
TEST_P(BuiltDialog, PlacesEveryControlByDialogUnitsOfItsFont) {
    const DialogTemplate* t = FindDialogTemplate(GetParam());
    ASSERT_NE(t, nullptr);
    QDialog dlg;
    const DialogBaseUnits base = BuildDialog(&dlg, *t);
    EXPECT_EQ(base.avgCharWidth, BaseUnitsOf(dlg.font()).avgCharWidth);
    EXPECT_GT(base.avgCharWidth, 0);
    EXPECT_GT(base.fontHeight, 0);
    EXPECT_EQ(dlg.windowTitle().toStdString(), std::string(t->caption));
    EXPECT_EQ(dlg.width(), DluToPixelsX(t->cx, base));
    EXPECT_EQ(dlg.height(), DluToPixelsY(t->cy, base));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());  // no sizing border

    const auto children = dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // There is one direct child widget for every template entry, including the entries whose id is
    // -1.
    ASSERT_EQ(children.size(), static_cast<qsizetype>(t->controls.size()));
    for (const ControlTemplate& c : t->controls) {
        // Entries with id -1 are not looked up by id, so they are skipped here.
        if (c.id == -1) continue;
        QWidget* w = FindControl(&dlg, c.id);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(ControlId(w), c.id);
        EXPECT_EQ(w->objectName().toStdString(), std::string(c.name));
        const PixelRect r = DluToPixels(c.x, c.y, c.cx, c.cy, base);
        EXPECT_EQ(w->x(), r.x) << c.name;
        EXPECT_EQ(w->y(), r.y) << c.name;
        // Check boxes and statics may be wider than their template box. A drop-list combo's height
        // is not checked; every other size must match exactly.
        if (c.kind == ControlKind::AutoCheckBox || c.kind == ControlKind::Static) {
            EXPECT_GE(w->width(), r.cx) << c.name;  // may grow to show its text
        } else {
            EXPECT_EQ(w->width(), r.cx) << c.name;
        }
        if (c.kind != ControlKind::ComboDropList) {
            EXPECT_EQ(w->height(), r.cy) << c.name;
        }
    }
}

// For each widget that grew past its template width, the dialog's width must contain its right
// edge, and the added strip must not overlap any sibling except group boxes.
TEST_P(BuiltDialog, GrownTextsStayInsideTheDialogAndOffTheirNeighbours) {
    const DialogTemplate* t = FindDialogTemplate(GetParam());
    QDialog dlg;
    const DialogBaseUnits base = BuildDialog(&dlg, *t);
    const auto children = dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        // The belvoxTemplateIndex property maps each widget back to its template entry, so widgets
        // with id -1 are covered too.
        const ControlTemplate& c = t->controls[w->property("belvoxTemplateIndex").toUInt()];
        const PixelRect r = DluToPixels(c.x, c.y, c.cx, c.cy, base);
        if (w->width() == r.cx) continue;
        EXPECT_LE(w->geometry().right(), dlg.width()) << c.name << " " << std::string(c.text);
        for (QWidget* other : children) {
            if (other == w || qobject_cast<QGroupBox*>(other)) continue;
            // Only growth is checked: the template's own boxes are as given.
            const QRect grown(r.x + r.cx, w->y(), w->width() - r.cx, w->height());
            EXPECT_FALSE(grown.intersects(other->geometry()))
                << std::string(c.text) << " runs into " << other->objectName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShellTemplates, BuiltDialog,
                         ::testing::Values(IDD_MAIN, IDD_ABOUT, IDD_OPTIONS));

// Walks the focus chain from the interface chooser and skips widgets with NoFocus, which leaves
// only the focusable controls in template order.
TEST(DialogBuilder, TabOrderIsTemplateOrderOverFocusableControls) {
    QDialog dlg;
    BuildDialog(&dlg, *FindDialogTemplate(IDD_MAIN));
    std::vector<int> order;
    QWidget* w = FindControl(&dlg, IDC_INTERFACE);
    // Seven steps give one full lap and the wrap back to the start; only the first six ids are
    // compared.
    for (int i = 0; i < 7 && w; ++i) {
        order.push_back(ControlId(w));
        w = w->nextInFocusChain();
        while (w && w != &dlg && w->focusPolicy() == Qt::NoFocus) w = w->nextInFocusChain();
    }
    const std::vector<int> expected = {IDC_INTERFACE, IDC_START,     IDC_STOP,     IDC_OPTIONS,
                                       IDC_CALL_LOG,  IDC_PHONEBOOK, IDC_INTERFACE};
    // The chain wraps through the dialog itself; compare the first lap.
    order.resize(6);
    EXPECT_EQ(order, std::vector<int>(expected.begin(), expected.begin() + 6));
    // Statics and group boxes never take the focus; group boxes let clicks through.
    EXPECT_EQ(FindControl(&dlg, IDC_STATUS)->focusPolicy(), Qt::NoFocus);
    for (auto* g : dlg.findChildren<QGroupBox*>()) {
        EXPECT_EQ(g->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(g->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

// The Options OK button is the default and keeps its & mnemonic. Cancel and every button of the
// main dialog are not default buttons.
TEST(DialogBuilder, MakesTheRightWidgetsWithTheirTexts) {
    QDialog opts;
    BuildDialog(&opts, *FindDialogTemplate(IDD_OPTIONS));
    auto* ok = FindControlAs<QPushButton>(&opts, IDC_OPTIONS_OK);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), "&OK");
    auto* cancel = FindControlAs<QPushButton>(&opts, IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isDefault());
    auto* speak = FindControlAs<QCheckBox>(&opts, IDC_SPEAK);
    ASSERT_NE(speak, nullptr);
    EXPECT_EQ(speak->text(), "Sp&eak the number or name of incoming calls");

    QDialog main;
    BuildDialog(&main, *FindDialogTemplate(IDD_MAIN));
    EXPECT_NE(FindControlAs<QComboBox>(&main, IDC_INTERFACE), nullptr);
    for (auto* b : main.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault());
    auto* status = FindControlAs<QLabel>(&main, IDC_STATUS);
    ASSERT_NE(status, nullptr);
    // Plain text, so status strings are shown as they are, never read as rich text.
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_TRUE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// A factory that returns nullptr leaves the builder to make the widget. A widget it returns
// replaces that control but is still placed, here 14 dialog units from the left and 48 high.
TEST(DialogBuilder, FactoryMayReplaceAControlAndStillGetsItPlaced) {
    QDialog dlg;
    QLabel* mine = nullptr;
    const DialogBaseUnits base =
        BuildDialog(&dlg, *FindDialogTemplate(IDD_MAIN), [&](const ControlTemplate& c, QWidget* p) {
            if (c.id != IDC_STATUS) return static_cast<QWidget*>(nullptr);
            mine = new QLabel(p);
            return static_cast<QWidget*>(mine);
        });
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(FindControl(&dlg, IDC_STATUS), mine);
    EXPECT_EQ(mine->geometry().x(), DluToPixelsX(14, base));
    EXPECT_EQ(mine->geometry().height(), DluToPixelsY(48, base));
}

// A single & is removed and a doubled && becomes one &.
TEST(DialogBuilder, StripMnemonic) {
    EXPECT_EQ(StripMnemonic("&Start"), "Start");
    EXPECT_EQ(StripMnemonic("S&top"), "Stop");
    EXPECT_EQ(StripMnemonic("Tom && Jerry"), "Tom & Jerry");
    EXPECT_EQ(StripMnemonic("plain"), "plain");
}

}  // namespace
