#pragma once
// Running belvox-cli from tests, as a user runs it.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace cli_test {

inline const std::string kCli = std::string(BELVOX_BINARY_DIR) + "/bin/belvox-cli";

struct Result {
    int status = -1;  // exit status; -1 when the command did not exit normally
    std::string out;  // standard output
};

// Runs a shell command line with stderr discarded.
inline Result RunCli(const std::string& command) {
    Result r;
    std::FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Single-quotes a path for the shell (test paths hold no quote).
inline std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace cli_test
