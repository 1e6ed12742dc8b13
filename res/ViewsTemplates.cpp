// Templates of the record list dialog (IDD_CALLLOG, 130) and the contact
// editor (IDD_CONTACT, 131).
#include "res/DialogTemplate.h"
#include "res/Resource.h"

using namespace dlgstyle;
using K = ControlKind;

namespace {

constexpr std::uint32_t kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;

// The only control is the list; the dialog has no buttons (Enter is OK,
// Escape and the close box are Cancel).
constexpr ControlTemplate kRecordListControls[] = {
    {IDC_RECORD_LIST, K::ListView, "IDC_RECORD_LIST", "", 7, 7, 286, 136,
     LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
};

constexpr DialogTemplate kRecordList{IDD_CALLLOG, "IDD_RECORD_LIST", 300, 150, "Dialog",
                                     "MS Shell Dlg", 8, kDialogStyle, 0, kRecordListControls};

constexpr std::uint32_t kEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// Template order is tab order: OK first, so it takes the focus on opening.
constexpr ControlTemplate kContactControls[] = {
    {IDC_CONTACT_OK, K::DefPushButton, "IDC_CONTACT_OK", "OK", 55, 69, 50, 14, WS_TABSTOP},
    {IDCANCEL, K::PushButton, "IDCANCEL", "Cancel", 111, 69, 50, 14, WS_TABSTOP},
    {IDC_CONTACT_NAME, K::Edit, "IDC_CONTACT_NAME", "", 92, 7, 110, 14, kEditStyle},
    {IDC_STATIC, K::Static, "", "Name:", 69, 9, 22, 8, 0},
    {IDC_STATIC, K::Static, "", "Phone Number:", 41, 25, 50, 8, 0},
    {IDC_CONTACT_NUMBER, K::Edit, "IDC_CONTACT_NUMBER", "", 92, 23, 110, 14, kEditStyle},
    {IDC_STATIC, K::Static, "", "Speak this when calling:", 14, 41, 77, 8, 0},
    {IDC_CONTACT_SPEAK, K::Edit, "IDC_CONTACT_SPEAK", "", 92, 38, 110, 14, kEditStyle},
    {IDC_CONTACT_TRY, K::PushButton, "IDC_CONTACT_TRY", "&>", 203, 38, 15, 14, WS_TABSTOP},
};

constexpr DialogTemplate kContact{IDD_CONTACT, "IDD_CONTACT", 232, 90, "Dialog", "MS Shell Dlg",
                                  8, kDialogStyle, 0, kContactControls};

constexpr const DialogTemplate* kViewsTemplates[] = {&kRecordList, &kContact};

}  // namespace

std::span<const DialogTemplate* const> ViewsDialogTemplates() { return kViewsTemplates; }
