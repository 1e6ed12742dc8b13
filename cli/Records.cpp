// belvox-cli calls / contacts: print the call log or the phone book, read
// with the same rules the desktop program uses.

#include <getopt.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "records/DataFiles.h"
#include "views/RecordOrder.h"

namespace {

constexpr int kExitOutputFailed = 1;

// One record a line, four tab-separated fields in table order. Fields are
// escaped so that a tab or newline inside a name cannot break the columns.
void PrintRows(std::FILE* out, const std::vector<const CallerRecord*>& rows) {
    for (const CallerRecord* r : rows) {
        std::fprintf(out, "%s\t%s\t%s\t%s\n", EscapeField(FieldText(r->szName)).c_str(),
                     EscapeField(FieldText(r->szSpeakText)).c_str(),
                     EscapeField(FieldText(r->szPhoneNumber)).c_str(),
                     EscapeField(FieldText(r->szCallTime)).c_str());
    }
}

void PrintHelp(std::FILE* out, const char* command, const char* what, const char* suffix) {
    std::fprintf(out,
                 "Usage: belvox-cli %s [--data PREFIX] [--sort COLUMN[:desc]]\n"
                 "Prints the %s, one record a line: name, spoken text, number, call time,\n"
                 "separated by tabs (tab, newline, CR and backslash in a field as \\t \\n \\r \\\\).\n"
                 "\n"
                 "  -d, --data PREFIX  read PREFIX%s (default: %s%s)\n"
                 "  -s, --sort COLUMN[:desc]\n"
                 "                     print in the order the list shows after clicking the\n"
                 "                     column (name, number, time) once, or twice with :desc;\n"
                 "                     without it, the file's order\n"
                 "  -h, --help         show this help\n",
                 command, what, suffix, DefaultDataPrefix().c_str(), suffix);
}

int RunPrint(int argc, char** argv, const char* what, const char* suffix) {
    static const option kOptions[] = {
        {"data", required_argument, nullptr, 'd'},
        {"sort", required_argument, nullptr, 's'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    std::string prefix;
    bool havePrefix = false;
    bool sorted = false;
    int sortColumn = 0;
    bool sortDescending = false;
    optind = 0;  // full rescan: argv is the sub-command's own vector
    for (;;) {
        int c = getopt_long(argc, argv, "d:s:h", kOptions, nullptr);
        if (c == -1) break;
        switch (c) {
            case 'd':
                prefix = optarg;
                havePrefix = true;
                break;
            case 's':
                if (!ParseSortOption(optarg, sortColumn, sortDescending)) {
                    std::fprintf(stderr,
                                 "belvox-cli %s: unknown sort '%s' (name, number or time, "
                                 "then :desc if wanted)\n",
                                 argv[0], optarg);
                    return kExitUsage;
                }
                sorted = true;
                break;
            case 'h':
                PrintHelp(stdout, argv[0], what, suffix);
                return kExitOk;
            default:
                PrintHelp(stderr, argv[0], what, suffix);
                return kExitUsage;
        }
    }
    if (optind < argc) {
        std::fprintf(stderr, "belvox-cli %s: unexpected argument '%s'\n", argv[0], argv[optind]);
        PrintHelp(stderr, argv[0], what, suffix);
        return kExitUsage;
    }
    if (!havePrefix) prefix = DefaultDataPrefix();
    const std::string path = prefix + suffix;

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // The desktop program starts with an empty table then; say why the
        // list is empty, but it is not an error.
        std::fprintf(stderr, "belvox-cli %s: no file %s\n", argv[0], path.c_str());
        return kExitOk;
    }
    CallerTable table;
    LoadRecordFile(path, table);
    std::vector<const CallerRecord*> rows;
    if (sorted) {
        // As the list orders them: from its opening order (the table
        // reversed), one click ascending, two descending.
        rows = OrderAfterClicks(OpeningOrder(table), sortColumn, sortDescending ? 2 : 1);
    } else {
        rows.reserve(table.size());
        for (const auto& r : table) rows.push_back(r.get());
    }
    PrintRows(stdout, rows);
    return std::fflush(stdout) == 0 ? kExitOk : kExitOutputFailed;
}

int RunCalls(int argc, char** argv) { return RunPrint(argc, argv, "call log", ".CallLog"); }
int RunContacts(int argc, char** argv) { return RunPrint(argc, argv, "phone book", ".PhoneBook"); }

const CliRegistration kCalls({"calls", "print the call log, oldest call first", RunCalls});
const CliRegistration kContacts({"contacts", "print the phone book in its order", RunContacts});

}  // namespace
