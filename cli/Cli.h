#pragma once
// belvox-cli: sub-commands register themselves from their own source files.

#include <string>
#include <string_view>

inline constexpr int kExitOk = 0;
inline constexpr int kExitCaptureFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliCommand {
    const char* name;
    const char* summary;  // one line for the overall --help
    // argv[0] is the sub-command's name; options follow.
    int (*run)(int argc, char** argv);
};

struct CliRegistration {
    explicit CliRegistration(const CliCommand& command);
};

// The data-file prefix of the desktop program `belvox` installed beside
// belvox-cli: where both read the phone book and the call log by default.
std::string DefaultDataPrefix();

// A field for tab-separated output: backslash, tab, CR, LF as \\ \t \r \n,
// other bytes below 0x20 and 0x7F as \xHH, bytes from 0x80 up unchanged.
std::string EscapeField(std::string_view text);
