/*
 * String helpers for start-up without Qt: one joins argv into a command line, the other checks
 * that line for the start-minimised switch.
 */
#include "shell/StartupRules.h"

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i) line += ' ';
        if (argv[i]) line += argv[i];
    }
    return line;
}

bool IsStartMinimised(std::string_view commandLine) {
    std::string lower(commandLine);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::size_t from = lower.rfind('\\');
    if (from == std::string::npos) from = lower.rfind('/');
    const std::string_view region =
        from == std::string::npos ? std::string_view(lower) : std::string_view(lower).substr(from);
    return region.find("-m") != std::string_view::npos ||
           region.find("/m") != std::string_view::npos;
}
