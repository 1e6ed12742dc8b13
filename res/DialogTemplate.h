#pragma once
// Dialog templates as data, free of Qt.
//
// A template lists a dialog's controls in tab order with their ids, kinds,
// texts, positions and sizes in dialog units (DLU) and window styles, the way
// a Windows resource script does. The desktop program turns a template into
// widgets with BuildDialog() (shell/DialogBuilder.h); tests check geometry and
// texts against the tables here without a display.
//
// Dialog units: x px = dlu * avgCharWidth / 4, y px = dlu * fontHeight / 8,
// where the two base values come from the dialog font (DialogBaseUnits).
//
// Adding a template: define a `static constexpr ControlTemplate` array and a
// `DialogTemplate` in one of the res/*Templates.cpp files and return it from
// that file's list function; FindDialogTemplate() searches all lists.

#include <cstdint>
#include <span>
#include <string_view>

// Window styles, with their Win32 values so templates read like resource scripts.
namespace dlgstyle {
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;   // sizing border
inline constexpr std::uint32_t WS_GROUP = 0x00020000;        // controls
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;  // dialogs
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;  // dialogs
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;      // controls: reachable by Tab

inline constexpr std::uint32_t DS_SETFONT = 0x0040;
inline constexpr std::uint32_t DS_MODALFRAME = 0x0080;
inline constexpr std::uint32_t DS_FIXEDSYS = 0x0008;
inline constexpr std::uint32_t DS_CENTER = 0x0800;

inline constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000;  // own task-bar button

// Kind-specific styles (meaningful only for the matching ControlKind).
inline constexpr std::uint32_t SS_NOPREFIX = 0x0080;        // Static: "&" is shown, not a mnemonic
inline constexpr std::uint32_t CBS_SORT = 0x0100;           // ComboBox: sorted entries
inline constexpr std::uint32_t ES_MULTILINE = 0x0004;       // Edit
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;     // Edit
inline constexpr std::uint32_t ES_READONLY = 0x0800;        // Edit
inline constexpr std::uint32_t ES_NUMBER = 0x2000;          // Edit: digits only
inline constexpr std::uint32_t LVS_REPORT = 0x0001;         // ListView
inline constexpr std::uint32_t LVS_SINGLESEL = 0x0004;      // ListView
inline constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x0008;  // ListView
}  // namespace dlgstyle

enum class ControlKind {
    PushButton,     // QPushButton
    DefPushButton,  // QPushButton, the dialog's default button (Enter)
    AutoCheckBox,   // QCheckBox
    ComboDropList,  // QComboBox, not editable; cy is the height with the list dropped down
    Static,         // QLabel, left-aligned, word-wrapped, plain text
    GroupBox,       // QGroupBox drawn behind its sibling controls
    Icon,           // QLabel showing the program icon; cx/cy 0 = the icon's own size (32 px)
    Edit,           // QLineEdit (QPlainTextEdit with ES_MULTILINE)
    ListView,       // report list; the caller supplies the widget (see BuildDialog's factory)
};

struct ControlTemplate {
    int id;  // -1 (IDC_STATIC) for controls nobody looks up
    ControlKind kind;
    std::string_view name;  // the id's symbolic name ("IDC_START"), empty for -1
    std::string_view text;  // caption; "&" marks the mnemonic
    int x, y, cx, cy;       // dialog units
    std::uint32_t style;    // dlgstyle flags (WS_TABSTOP, WS_DISABLED, ...)
};

struct DialogTemplate {
    int id;
    std::string_view name;      // "IDD_MAIN"
    int cx, cy;                 // client size in dialog units
    std::string_view caption;   // window title
    std::string_view fontFace;  // as in the resource ("MS Shell Dlg"); mapped to the desktop's font
    int fontPoints;
    std::uint32_t style;
    std::uint32_t exStyle;
    std::span<const ControlTemplate> controls;  // in tab order

    const ControlTemplate* Control(int controlId) const {
        for (const auto& c : controls)
            if (c.id == controlId && controlId != -1) return &c;
        return nullptr;
    }
};

// The dialog font's base units.
struct DialogBaseUnits {
    int avgCharWidth;  // average width of "A".."Z" "a".."z", rounded
    int fontHeight;    // line height of the dialog font
};

struct PixelRect {
    int x, y, cx, cy;
    bool operator==(const PixelRect&) const = default;
};

// MulDiv(dlu, base, 4) / MulDiv(dlu, base, 8): rounded as the window system does.
int DluToPixelsX(int dlu, const DialogBaseUnits& base);
int DluToPixelsY(int dlu, const DialogBaseUnits& base);
PixelRect DluToPixels(int x, int y, int cx, int cy, const DialogBaseUnits& base);

// The average character width the window system derives from the summed
// advance of the 52 letters "A".."Z" "a".."z": (sum / 26 + 1) / 2.
int AverageCharWidthFromLetters(int advanceOf52Letters);

// Template lookup by id; null when unknown.
const DialogTemplate* FindDialogTemplate(int id);

// The lists FindDialogTemplate searches; one per res/*Templates.cpp file.
std::span<const DialogTemplate* const> ShellDialogTemplates();  // 100, 102, 129
std::span<const DialogTemplate* const> ViewsDialogTemplates();  // 130, 131
