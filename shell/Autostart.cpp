/*
 * Manages the XDG autostart entry that runs this program at log-on with its quoted path followed
 * by "-m". BuildRunCommand quotes the path, EncodeExecValue adds the file's string escapes,
 * BuildAutostartFile wraps the result in a complete entry, and SetRunEntry writes that atomically
 * or deletes it. IsRunEntryPresent goes the other way: ReadEntry parses the file and decodes Exec,
 * the result is compared with a freshly built command, and a mismatching entry is deleted. Every
 * failure is silent, and the directory and path helpers read only the environment and /proc.
 */
#include "shell/Autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// ASCII-only folding: bytes outside A-Z, including every byte of a multi-byte UTF-8 character,
// pass through unchanged.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // A trailing '\r' is also stripped, so a file with CRLF line ends parses like one with LF.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Creates `dir` and its missing parents with mode 0700 for new ones.
bool MakeDirs(const std::string& dir) {
    // An empty path fails. For an absolute path the recursion stops at the root, because a slash
    // at index 0 is not treated as a parent.
    if (dir.empty()) return false;
    struct stat st {};
    // An existing path succeeds only if it is a directory; a regular file in the way makes the
    // whole call fail.
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::size_t slash = dir.find_last_of('/');
    // Parents are created first: for "/h/.config/autostart", "/h/.config" is made before
    // "autostart".
    if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
    // EEXIST counts as success, which covers the path being created by someone else between stat
    // and mkdir.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

struct EntryFacts {
    bool application = false;
    bool hasExec = false;
    std::string exec;  // decoded
};

// `readable` separates a file that could not be opened from one that opened but lacks the keys; in
// both cases the facts stay false and empty.
EntryFacts ReadEntry(const std::string& path, bool& readable) {
    EntryFacts facts;
    std::ifstream in(path, std::ios::binary);
    readable = static_cast<bool>(in);
    if (!readable) return facts;
    std::string line;
    bool inMain = false;
    bool seenGroup = false;
    while (std::getline(in, line)) {
        std::string_view l = Trim(line);
        if (l.empty() || l.front() == '#') continue;
        if (l.front() == '[') {
            // Only the first group, "[Desktop Entry]", describes the entry.
            inMain = !seenGroup && l == "[Desktop Entry]";
            seenGroup = true;
            continue;
        }
        // Keys that appear before any group header are skipped too, because inMain starts out
        // false.
        if (!inMain) continue;
        const std::size_t eq = l.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = Trim(l.substr(0, eq));
        const std::string_view value = Trim(l.substr(eq + 1));
        // When a key repeats, the last occurrence wins for both Type and Exec.
        if (key == "Type") facts.application = value == "Application";
        if (key == "Exec") {
            facts.hasExec = true;
            facts.exec = DecodeExecValue(value);
        }
    }
    return facts;
}

}  // namespace

std::string AutostartDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored. If HOME is also unset, the result is
    // "/.config/autostart".
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/autostart";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/autostart";
}

std::string ProgramPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not add a terminating NUL, so the string is built from the returned length. An
    // error or a zero length gives an empty path.
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Example: /opt/a$b%c becomes "/opt/a\$b%%c" -m.
std::string BuildRunCommand(std::string_view programPath) {
    std::string cmd = "\"";
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') cmd += '\\';
        if (c == '%') cmd += '%';
        cmd += c;
    }
    cmd += "\" -m";
    return cmd;
}

// This second layer doubles the backslashes added by BuildRunCommand, so "\$" is written to the
// file as "\\$". Only a leading space becomes "\s".
std::string EncodeExecValue(std::string_view command) {
    std::string out;
    for (char c : command) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\s");
    return out;
}

std::string DecodeExecValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end is copied as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char e = value[++i];
        switch (e) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\';
                // This keeps the round trip exact: "\\$" decodes to "\" and then "$", giving back
                // BuildRunCommand's "\$".
                out += e;  // not a string escape: keep both
        }
    }
    return out;
}

std::string BuildAutostartFile(std::string_view programPath) {
    std::ostringstream f;
    f << "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Belvox\n"
         "Comment=Announces incoming SIP calls aloud\n"
         "Exec="
      << EncodeExecValue(BuildRunCommand(programPath))
      << "\n"
         "Icon=belvox\n"
         "Terminal=false\n"
         "StartupNotify=false\n"
         // A tray program needs the panel: ask the desktops to wait for it.
         "X-GNOME-Autostart-enabled=true\n"
         "X-GNOME-Autostart-Delay=5\n"
         "X-KDE-autostart-after=panel\n"
         "X-KDE-autostart-phase=2\n"
         "X-LXQt-Need-Tray=true\n"
         "X-MATE-Autostart-Delay=5\n";
    return f.str();
}

bool IsRunEntryPresent(const std::string& dir, std::string_view programPath) {
    const std::string path = dir + "/" + kAutostartFileName;
    bool readable = false;
    const EntryFacts facts = ReadEntry(path, readable);
    if (!readable || !facts.application || !facts.hasExec || facts.exec.empty()) return false;
    // The comparison is against a command rebuilt from the current path, so an entry written for
    // an older program location does not match.
    if (EqualNoCase(facts.exec, BuildRunCommand(programPath))) return true;
    // A mismatch deletes the entry, so this query also cleans up; a caller that wants the entry
    // must call SetRunEntry again.
    SetRunEntry(dir, programPath, false);
    return false;
}

void SetRunEntry(const std::string& dir, std::string_view programPath, bool enable) {
    const std::string path = dir + "/" + kAutostartFileName;
    if (!enable) {
        ::unlink(path.c_str());
        return;
    }
    if (!MakeDirs(dir)) return;
    // The temporary file sits in the same directory so that rename can replace the entry in one
    // step. The pid suffix keeps concurrent instances from sharing a temporary file.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string data = BuildAutostartFile(programPath);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // EINTR is retried. Any other error, or a write of zero bytes, leaves `done` short and so
        // fails the check below.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // fsync runs before rename so the new contents are on disk before the entry name points to
    // them.
    const bool ok = done == data.size() && ::fsync(fd) == 0;
    // close runs first, so the descriptor is released on every path. rename is attempted only when
    // everything before it succeeded; otherwise the temporary file is removed and the old entry
    // stays.
    if (::close(fd) != 0 || !ok || ::rename(tmp.c_str(), path.c_str()) != 0) ::unlink(tmp.c_str());
}
