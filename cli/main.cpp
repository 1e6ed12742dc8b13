/*
 * Dispatches the tool to a subcommand: each command file registers a CliCommand through a static
 * CliRegistration, and main matches argv[1] against the registered names in registration order.
 * The list is a function-local static, so registrations made from other files' static initialisers
 * find it already built, whatever order those initialisers run in.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/Cli.h"
#include "records/DataFiles.h"

namespace {

std::vector<CliCommand>& Commands() {
    static std::vector<CliCommand> commands;
    return commands;
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: belvox-cli COMMAND [OPTIONS]\n"
                 "Checks a Belvox set-up from the command line.\n\nCommands:\n");
    // Names are padded to 12 columns and printed in registration order.
    for (const auto& c : Commands()) std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
    std::fprintf(out, "\nRun 'belvox-cli COMMAND --help' for a command's options.\n");
}

}  // namespace

std::string DefaultDataPrefix() {
    const std::string self = RunningExecutablePath();
    const auto slash = self.rfind('/');
    // A path without a slash falls back to the current directory.
    const std::string folder =
        slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    return DataFilePath(folder + "/belvox", "");
}

CliRegistration::CliRegistration(const CliCommand& command) {
    Commands().push_back(command);
}

std::string EscapeField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                // Other control bytes and DEL become four characters, e.g. byte 0x1B gives \x1B;
                // bytes 0x80 and above pass unchanged, so UTF-8 text is kept.
                if (c < 0x20 || c == 0x7F) {
                    char buf[5];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(stdout);
        return kExitOk;
    }
    for (const auto& c : Commands()) {
        // Passing argv + 1 makes the command name the command's argv[0], so each command parses
        // its options from index 1.
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "belvox-cli: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return kExitUsage;
}
