// The record list and contact editor templates against their tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/DialogTemplate.h"
#include "res/Resource.h"

namespace {

using K = ControlKind;
using namespace dlgstyle;

// Both templates are expected to carry this same style word, so a change to either dialog's frame
// or font flags fails here.
constexpr std::uint32_t kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;

// Template 130 holds a single list view inset 7 units on every side: 7 + 286 + 7 = 300 across and
// 7 + 136 + 7 = 150 down.
TEST(ViewsTemplates, RecordListHasOnlyItsList) {
    const DialogTemplate* t = FindDialogTemplate(130);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, 300);
    EXPECT_EQ(t->cy, 150);
    EXPECT_EQ(t->caption, "Dialog");
    EXPECT_EQ(t->fontFace, "MS Shell Dlg");
    EXPECT_EQ(t->fontPoints, 8);
    EXPECT_EQ(t->style, kDialogStyle);
    ASSERT_EQ(t->controls.size(), 1u);
    const ControlTemplate& c = t->controls[0];
    EXPECT_EQ(c.id, 1010);
    EXPECT_EQ(c.kind, K::ListView);
    EXPECT_EQ(c.x, 7);
    EXPECT_EQ(c.y, 7);
    EXPECT_EQ(c.cx, 286);
    EXPECT_EQ(c.cy, 136);
    EXPECT_EQ(c.style, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_VISIBLE | WS_TABSTOP);
}

TEST(ViewsTemplates, ContactEditorControlsInTemplateOrder) {
    const DialogTemplate* t = FindDialogTemplate(131);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, 232);
    EXPECT_EQ(t->cy, 90);
    EXPECT_EQ(t->caption, "Dialog");
    EXPECT_EQ(t->style, kDialogStyle);
    struct E {
        int id;
        K kind;
        std::string text;
        int x, y, cx, cy;
        bool tabStop;
    };
    // The controls are compared index by index, so this order must match the template's control
    // order. Statics carry id -1 and no tab stop.
    const std::vector<E> expected = {
        {1001, K::DefPushButton, "OK", 55, 69, 50, 14, true},
        {2, K::PushButton, "Cancel", 111, 69, 50, 14, true},
        {1011, K::Edit, "", 92, 7, 110, 14, true},
        {-1, K::Static, "Name:", 69, 9, 22, 8, false},
        {-1, K::Static, "Phone Number:", 41, 25, 50, 8, false},
        {1012, K::Edit, "", 92, 23, 110, 14, true},
        {-1, K::Static, "Speak this when calling:", 14, 41, 77, 8, false},
        {1013, K::Edit, "", 92, 38, 110, 14, true},
        {1002, K::PushButton, "&>", 203, 38, 15, 14, true},
    };
    // This is asserted rather than expected, so a short template stops the test before the loop
    // reads past its controls.
    ASSERT_EQ(t->controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ControlTemplate& c = t->controls[i];
        const E& e = expected[i];
        // Each failure inside the loop is labelled with the control's index.
        SCOPED_TRACE("control #" + std::to_string(i));
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.kind, e.kind);
        EXPECT_EQ(std::string(c.text), e.text);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
        // Only the tab-stop bit is compared here; the rest of each style word goes unchecked apart
        // from the edits' bits below.
        EXPECT_EQ((c.style & WS_TABSTOP) != 0, e.tabStop);
        if (c.kind == K::Edit) {
            // Both bits must be set; other edit style bits may vary.
            EXPECT_EQ(c.style & (ES_AUTOHSCROLL | WS_BORDER), ES_AUTOHSCROLL | WS_BORDER);
            EXPECT_EQ(c.style & ES_NUMBER, 0u);  // the number edit gets it at run time
        }
    }
}

}  // namespace
