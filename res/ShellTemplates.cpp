// Templates of the main window, the About box and the options dialog.
#include "res/DialogTemplate.h"
#include "res/Resource.h"

using namespace dlgstyle;
using K = ControlKind;

// Laid out like resource-script lines, one control a line.
// clang-format off
namespace {

// All three dialogs in this file share these font flags; each template's fontFace and fontPoints
// give the font itself.
constexpr std::uint32_t kDialogFont = DS_SETFONT | DS_FIXEDSYS;

constexpr ControlTemplate kMainControls[] = {
    {IDC_INTERFACE, K::ComboDropList, "IDC_INTERFACE", "", 18, 27, 224, 30, WS_VSCROLL | WS_TABSTOP},
    {IDC_START, K::PushButton, "IDC_START", "&Start", 18, 41, 50, 14, WS_TABSTOP},
    {IDC_STOP, K::PushButton, "IDC_STOP", "S&top", 72, 41, 50, 14, WS_TABSTOP},
    {IDC_STATIC, K::Static, "", "Select the Interface which connects to the internet...", 19, 17,
     172, 8, 0},
    {IDC_STATIC, K::GroupBox, "", "VOIP Packet Sniffer", 7, 7, 242, 53, 0},
    {IDC_STATIC, K::GroupBox, "", "Last VOIP Incoming Call Data", 7, 82, 242, 71, 0},
    {IDC_STATUS, K::Static, "IDC_STATUS", "Static", 14, 95, 227, 48, 0},
    {IDC_OPTIONS, K::PushButton, "IDC_OPTIONS", "&Options", 191, 64, 50, 14, WS_TABSTOP},
    {IDC_CALL_LOG, K::PushButton, "IDC_CALL_LOG", "&Call Log", 18, 64, 50, 14, WS_TABSTOP},
    {IDC_PHONEBOOK, K::PushButton, "IDC_PHONEBOOK", "&Phonebook", 105, 64, 50, 14, WS_TABSTOP},
};

// On a dialog, WS_MINIMIZEBOX has the same value as WS_GROUP on a control. WS_EX_APPWINDOW gives
// the main window its own task-bar button, which the other dialogs lack.
constexpr DialogTemplate kMain{
    IDD_MAIN, "IDD_MAIN", 256, 161, "Belvox", "MS Shell Dlg", 8,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | kDialogFont,
    WS_EX_APPWINDOW, kMainControls};

// The Icon's cx and cy of 0 take the icon's own size. SS_NOPREFIX shows the "&" in these labels as
// text. OK uses IDOK, which CAboutDlg looks up to end the dialog.
constexpr ControlTemplate kAboutControls[] = {
    {IDC_STATIC, K::Icon, "", "", 11, 17, 0, 0, 0},
    {IDC_STATIC, K::Static, "", "Belvox 1.1", 40, 11, 119, 8, SS_NOPREFIX},
    {IDC_STATIC, K::Static, "", "Version 1.1.0 for Linux", 40, 22, 119, 8,
     SS_NOPREFIX},
    {IDC_STATIC, K::Static, "", "Says who is calling.", 40, 33, 119, 8,
     SS_NOPREFIX},
    {IDOK, K::DefPushButton, "IDOK", "&OK", 178, 7, 50, 14, WS_GROUP | WS_TABSTOP},
    {IDC_STATIC, K::Static, "",
     "This program works for all VOIP softphones, it will Speak the Caller-ID info of incoming "
     "calls. You must have Winpcap installed to use this program.",
     14, 53, 206, 26, 0},
};

constexpr DialogTemplate kAbout{IDD_ABOUT, "IDD_ABOUT", 235, 86, "About Belvox", "MS Shell Dlg", 8,
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | kDialogFont,
                                0, kAboutControls};

// OK is IDC_OPTIONS_OK, which has the same number as IDC_START; ids only need to be unique within
// one dialog. The empty group box comes last in tab order.
constexpr ControlTemplate kOptionsControls[] = {
    {IDC_OPTIONS_OK, K::DefPushButton, "IDC_OPTIONS_OK", "&OK", 45, 60, 50, 14, WS_TABSTOP},
    {IDCANCEL, K::PushButton, "IDCANCEL", "&Cancel", 102, 60, 50, 14, WS_TABSTOP},
    {IDC_STARTUP, K::AutoCheckBox, "IDC_STARTUP", "&Startup program with windows", 19, 16, 113, 10,
     WS_TABSTOP},
    {IDC_SPEAK, K::AutoCheckBox, "IDC_SPEAK", "Sp&eak the number or name of incoming calls", 19,
     27, 155, 10, WS_TABSTOP},
    {IDC_POPUP, K::AutoCheckBox, "IDC_POPUP", "&Popup the main dialog on incoming calls", 19, 38,
     141, 10, WS_TABSTOP},
    {IDC_STATIC, K::GroupBox, "", "", 7, 7, 184, 50, 0},
};

constexpr DialogTemplate kOptions{IDD_OPTIONS, "IDD_OPTIONS", 198, 81, "Options", "MS Shell Dlg", 8,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | kDialogFont,
                                  0, kOptionsControls};

// FindDialogTemplate checks this list before the views list, so an id found here would hide one
// there.
constexpr const DialogTemplate* kShellTemplates[] = {&kAbout, &kMain, &kOptions};

}  // namespace
// clang-format on

std::span<const DialogTemplate* const> ShellDialogTemplates() {
    // The span points at static arrays, so it stays valid for the whole run.
    return kShellTemplates;
}
