// Dialog templates against the tables they must follow, and the dialog-unit
// conversion.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "res/DialogTemplate.h"
#include "res/Resource.h"

namespace {

// One row of a template table: control id, kind, caption and rectangle in dialog units. Several
// unnamed controls share the id -1.
struct Expected {
    int id;
    ControlKind kind;
    std::string text;
    int x, y, cx, cy;
};

// Compares controls position by position, so the expected list must follow the template's creation
// order. The size assertion returns before any index could run past the shorter list. SCOPED_TRACE
// tags each failure with the template name and control index.
void ExpectControls(const DialogTemplate& t, const std::vector<Expected>& expected) {
    ASSERT_EQ(t.controls.size(), expected.size()) << t.name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ControlTemplate& c = t.controls[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(std::string(t.name) + " control #" + std::to_string(i));
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.kind, e.kind);
        EXPECT_EQ(std::string(c.text), e.text);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
    }
}

using K = ControlKind;
using namespace dlgstyle;

// The exact style value is checked first, then the maximize box and the resizable frame
// separately, so a failure shows which of the two is present.
TEST(DialogTemplates, MainWindowFollowsItsTable) {
    const DialogTemplate* t = FindDialogTemplate(IDD_MAIN);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, 256);
    EXPECT_EQ(t->cy, 161);
    EXPECT_EQ(t->caption, "Belvox");
    EXPECT_EQ(t->fontFace, "MS Shell Dlg");
    EXPECT_EQ(t->fontPoints, 8);
    EXPECT_EQ(t->style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                            DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS);
    EXPECT_EQ(t->exStyle, WS_EX_APPWINDOW);
    EXPECT_FALSE(t->style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(t->style & WS_THICKFRAME);
    ExpectControls(*t, {
                           {1000, K::ComboDropList, "", 18, 27, 224, 30},
                           {1001, K::PushButton, "&Start", 18, 41, 50, 14},
                           {1002, K::PushButton, "S&top", 72, 41, 50, 14},
                           {-1, K::Static, "Select the Interface which connects to the internet...",
                            19, 17, 172, 8},
                           {-1, K::GroupBox, "VOIP Packet Sniffer", 7, 7, 242, 53},
                           {-1, K::GroupBox, "Last VOIP Incoming Call Data", 7, 82, 242, 71},
                           {1003, K::Static, "Static", 14, 95, 227, 48},
                           {1007, K::PushButton, "&Options", 191, 64, 50, 14},
                           {1008, K::PushButton, "&Call Log", 18, 64, 50, 14},
                           {1009, K::PushButton, "&Phonebook", 105, 64, 50, 14},
                       });
    // No default push button; the chooser keeps list order; the chooser scrolls.
    for (const auto& c : t->controls) EXPECT_NE(c.kind, K::DefPushButton);
    // Control returns a pointer to the control with that id. Here it is used to read the chooser's
    // own style bits.
    EXPECT_FALSE(t->Control(IDC_INTERFACE)->style & CBS_SORT);
    EXPECT_TRUE(t->Control(IDC_INTERFACE)->style & WS_VSCROLL);
}

// The About box has no WS_VISIBLE in its style. Its controls are addressed by index, which ties
// this test to their creation order.
TEST(DialogTemplates, AboutBoxFollowsItsTable) {
    const DialogTemplate* t = FindDialogTemplate(IDD_ABOUT);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, 235);
    EXPECT_EQ(t->cy, 86);
    EXPECT_EQ(t->caption, "About Belvox");
    EXPECT_FALSE(t->style & WS_VISIBLE);
    EXPECT_EQ(t->style,
              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS);
    // Asserting the count first keeps the index reads below from running past the end.
    ASSERT_EQ(t->controls.size(), 6u);
    EXPECT_EQ(t->controls[0].kind, K::Icon);
    EXPECT_EQ(t->controls[0].x, 11);
    EXPECT_EQ(t->controls[0].y, 17);
    const ControlTemplate& name = t->controls[1];
    EXPECT_EQ(name.text, "Belvox 1.1");
    // SS_NOPREFIX keeps an ampersand in the name text from being treated as a mnemonic marker.
    EXPECT_TRUE(name.style & SS_NOPREFIX);
    EXPECT_EQ((std::vector<int>{name.x, name.y, name.cx, name.cy}),
              (std::vector<int>{40, 11, 119, 8}));
    EXPECT_EQ(t->controls[2].x, 40);
    EXPECT_EQ(t->controls[2].y, 22);
    EXPECT_EQ(t->controls[3].x, 40);
    EXPECT_EQ(t->controls[3].y, 33);
    EXPECT_FALSE(t->controls[2].text.empty());
    EXPECT_FALSE(t->controls[3].text.empty());
    const ControlTemplate* ok = t->Control(IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->kind, K::DefPushButton);
    EXPECT_EQ(ok->text, "&OK");
    EXPECT_EQ((std::vector<int>{ok->x, ok->y, ok->cx, ok->cy}), (std::vector<int>{178, 7, 50, 14}));
    const ControlTemplate& blurb = t->controls[5];
    EXPECT_EQ(blurb.text,
              "This program works for all VOIP softphones, it will Speak the Caller-ID info of "
              "incoming calls. You must have Winpcap installed to use this program.");
    EXPECT_EQ((std::vector<int>{blurb.x, blurb.y, blurb.cx, blurb.cy}),
              (std::vector<int>{14, 53, 206, 26}));
}

// The last control is an untitled group box whose rectangle frames the three check boxes. OK is
// the default button, and Cancel uses id 2.
TEST(DialogTemplates, OptionsDialogFollowsItsTable) {
    const DialogTemplate* t = FindDialogTemplate(IDD_OPTIONS);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, 198);
    EXPECT_EQ(t->cy, 81);
    EXPECT_EQ(t->caption, "Options");
    ExpectControls(
        *t,
        {
            {1001, K::DefPushButton, "&OK", 45, 60, 50, 14},
            {2, K::PushButton, "&Cancel", 102, 60, 50, 14},
            {1004, K::AutoCheckBox, "&Startup program with windows", 19, 16, 113, 10},
            {1005, K::AutoCheckBox, "Sp&eak the number or name of incoming calls", 19, 27, 155, 10},
            {1006, K::AutoCheckBox, "&Popup the main dialog on incoming calls", 19, 38, 141, 10},
            {-1, K::GroupBox, "", 7, 7, 184, 50},
        });
}

// In each template every named id occurs once, and Control(id) returns that very element. The id
// -1 is skipped because several controls share it, and Control(-1) must give nullptr rather than
// one of them. An unknown template id also gives nullptr.
TEST(DialogTemplates, IdsAreUniqueWithinEachTemplateAndLookupWorks) {
    for (int id : {IDD_ABOUT, IDD_MAIN, IDD_OPTIONS}) {
        const DialogTemplate* t = FindDialogTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(t->id, id);
        std::set<int> seen;
        for (const auto& c : t->controls) {
            if (c.id == -1) continue;
            EXPECT_TRUE(seen.insert(c.id).second) << t->name << " repeats id " << c.id;
            EXPECT_EQ(t->Control(c.id), &c);
            EXPECT_FALSE(c.name.empty());
        }
        EXPECT_EQ(t->Control(-1), nullptr);
    }
    EXPECT_EQ(FindDialogTemplate(12345), nullptr);
}

TEST(DialogUnits, ConvertLikeTheWindowSystem) {
    // Tahoma 8 pt at 96 dpi: base units 6 x 13.
    const DialogBaseUnits tahoma{6, 13};
    // Horizontal units are a quarter of the base width and vertical units an eighth of the base
    // height, rounded. Here 18*6/4 = 27, 27*13/8 = 43.875 -> 44, 224*6/4 = 336 and 30*13/8 = 48.75
    // -> 49.
    EXPECT_EQ(DluToPixels(18, 27, 224, 30, tahoma), (PixelRect{27, 44, 336, 49}));
    // 50 x 14 button: 75 x 22.75 -> 23 (rounded, not truncated).
    EXPECT_EQ(DluToPixels(18, 41, 50, 14, tahoma), (PixelRect{27, 67, 75, 23}));
    EXPECT_EQ(DluToPixelsX(1, {7, 16}), 2);  // 1.75 -> 2
    EXPECT_EQ(DluToPixelsX(2, {6, 16}), 3);  // 3.0
    EXPECT_EQ(DluToPixelsY(3, {7, 12}), 5);  // 4.5 -> 5, halves away from zero
    EXPECT_EQ(DluToPixelsY(0, {7, 12}), 0);
    EXPECT_EQ(DluToPixelsX(-2, {7, 12}), -4);  // -3.5 -> -4
    // Average width: 52 letters totalling 325 px (6.25 each) -> 6; 338 (6.5) -> 7.
    EXPECT_EQ(AverageCharWidthFromLetters(325), 6);
    EXPECT_EQ(AverageCharWidthFromLetters(338), 7);
}

}  // namespace
