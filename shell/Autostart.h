#pragma once
// The start-at-log-on entry: an XDG autostart file "Belvox.desktop" whose
// Exec runs this program by its quoted path followed by " -m". Qt-free.
// Every failure is silent: reads give "absent", writes leave things as they were.

#include <string>
#include <string_view>

inline constexpr const char* kAutostartFileName = "Belvox.desktop";

// $XDG_CONFIG_HOME/autostart when that variable holds an absolute path,
// otherwise $HOME/.config/autostart.
std::string AutostartDir();

// The running program's full path (/proc/self/exe).
std::string ProgramPath();

// The command the entry must run: "<path>" -m, with ", `, $ and \ inside the
// quotes escaped by a backslash and "%" written "%%", as freedesktop.org's
// desktop-entry format requires of an Exec command.
std::string BuildRunCommand(std::string_view programPath);

// The Exec value as written into the file: the command with the file
// format's string escapes (\\ for a backslash, \n \t \r).
std::string EncodeExecValue(std::string_view command);
// The reverse of the file-format layer: the command an Exec value stands for.
std::string DecodeExecValue(std::string_view value);

// The whole entry file for `programPath`.
std::string BuildAutostartFile(std::string_view programPath);

// True when <dir>/Belvox.desktop is an application entry whose Exec is
// exactly BuildRunCommand(programPath), letter case aside (A-Z only). An
// application entry with any other non-empty Exec is removed; a file that is
// not an application entry, or has no or an empty Exec, is left alone.
bool IsRunEntryPresent(const std::string& dir, std::string_view programPath);

// Writes the entry (atomically: a temporary file renamed over the old one,
// creating `dir` when missing) or removes it. Silent.
void SetRunEntry(const std::string& dir, std::string_view programPath, bool enable);
