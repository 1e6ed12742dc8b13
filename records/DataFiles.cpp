#include "records/DataFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kRecordSize = sizeof(CallerRecord);

void PutInt32(std::string& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
}

std::int32_t GetInt32(const char* bytes) {
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(u);
}

// Reads exactly `size` bytes unless the source ends or fails first.
// Returns the count read; `failed` tells a system error from the end.
std::size_t ReadFull(const DataReader& read, char* buffer, std::size_t size, bool& failed) {
    std::size_t done = 0;
    failed = false;
    while (done < size) {
        long n = read(buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool ReadInt32(const DataReader& read, std::int32_t& value, bool& failed) {
    char bytes[4];
    if (ReadFull(read, bytes, sizeof bytes, failed) != sizeof bytes) return false;
    value = GetInt32(bytes);
    return true;
}

// A field from a damaged or foreign file may lack its terminator; end it at
// its last byte so every reader can rely on it.
template <std::size_t N>
void TerminateField(char (&field)[N]) {
    if (std::memchr(field, '\0', N) == nullptr) field[N - 1] = '\0';
}

// An open descriptor, closed on every path.
class CFd {
public:
    explicit CFd(int fd) : m_nFd(fd) {}
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    ~CFd() {
        if (m_nFd >= 0) ::close(m_nFd);
    }
    int Get() const { return m_nFd; }
    // Closes now and reports the result (a delayed write error shows here).
    bool Close() {
        int fd = m_nFd;
        m_nFd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_nFd;
};

// Opens a data file for reading. Only regular files count: a FIFO or device
// of that name would block or never end. O_NONBLOCK keeps the open itself
// from waiting on a FIFO.
int OpenForLoad(const std::string& path, std::int64_t& length) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    length = st.st_size;
    return fd;
}

// Reads through a buffer: a full call log is a thousand records, and one
// system call each would cost far more than the copying.
DataReader FdReader(int fd) {
    struct Buffered {
        std::vector<char> data = std::vector<char>(64 * 1024);
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    auto state = std::make_shared<Buffered>();
    return [fd, state](char* buffer, std::size_t size) -> long {
        Buffered& b = *state;
        if (b.begin == b.end) {
            ssize_t n = ::read(fd, b.data.data(), b.data.size());
            if (n <= 0) return static_cast<long>(n);
            b.begin = 0;
            b.end = static_cast<std::size_t>(n);
        }
        std::size_t n = std::min(size, b.end - b.begin);
        std::memcpy(buffer, b.data.data() + b.begin, n);
        b.begin += n;
        return static_cast<long>(n);
    };
}

DataReader MemoryReader(std::string_view bytes) {
    return [bytes, pos = std::size_t{0}](char* buffer, std::size_t size) mutable -> long {
        std::size_t n = std::min(size, bytes.size() - pos);
        std::memcpy(buffer, bytes.data() + pos, n);
        pos += n;
        return static_cast<long>(n);
    };
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A save through a symbolic link updates the file the link names, as an
// in-place write would; renaming over the link itself would replace it.
std::string SaveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string target(real);
            ::free(real);
            return target;
        }
    }
    return path;
}

// Whether an existing file may be replaced: it must be one we could open
// for writing. A read-only file stays as it is.
bool MayReplace(const std::string& target, bool& exists, struct stat& st) {
    exists = ::stat(target.c_str(), &st) == 0;
    if (!exists) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) return false;
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Permissions, content and flush of a new temporary file. It keeps the
// permissions the user gave the old file; a new file is private whatever
// the umask says. As root it keeps the old file's owner too. Where the file
// system has no such notion the mode calls fail harmlessly.
bool FillTemporary(int fd, std::string_view bytes, bool exists, const struct stat& old) {
    (void)::fchmod(fd, exists ? (old.st_mode & 07777) : 0600);
    if (exists && ::geteuid() == 0) (void)!::fchown(fd, old.st_uid, old.st_gid);
    return WriteAll(fd, bytes) && ::fsync(fd) == 0;
}

std::string TemporaryName(const std::string& folder, const std::string& name) {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string temp = folder + "/." + name + ".";
    for (int i = 0; i < 6; ++i) temp += kChars[random() % (sizeof kChars - 1)];
    return temp;
}

enum class TempResult { kNamed, kFailed, kUnsupported };

// Writes the new content into a file without a name and names it only once
// it is complete and flushed, so a crash while writing leaves nothing behind.
TempResult WriteUnnamedTemporary(const std::string& folder, const std::string& name,
                                 std::string_view bytes, bool exists, const struct stat& old,
                                 std::string& temp) {
    CFd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.Get() < 0) {
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? TempResult::kUnsupported
                                                                         : TempResult::kFailed;
    }
    if (!FillTemporary(fd.Get(), bytes, exists, old)) return TempResult::kFailed;
    const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryName(folder, name);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (fd.Close()) return TempResult::kNamed;
            ::unlink(temp.c_str());
            return TempResult::kFailed;
        }
        if (errno != EEXIST) break;
    }
    // Without /proc the file cannot be named this way.
    return errno == ENOENT ? TempResult::kUnsupported : TempResult::kFailed;
}

// The same with a named temporary file from the start.
TempResult WriteNamedTemporary(const std::string& folder, const std::string& name,
                               std::string_view bytes, bool exists, const struct stat& old,
                               std::string& temp) {
    temp = folder + "/." + name + ".XXXXXX";
    CFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0) return TempResult::kFailed;
    bool ok = FillTemporary(fd.Get(), bytes, exists, old);
    ok = fd.Close() && ok;
    if (ok) return TempResult::kNamed;
    ::unlink(temp.c_str());
    return TempResult::kFailed;
}

// Replaces the file at `path` with `bytes`: a temporary file in the same
// folder, flushed to disk, then renamed over the old one. On any failure the
// temporary file is removed and the old file is exactly as it was.
bool ReplaceFile(const std::string& path, std::string_view bytes) {
    const std::string target = SaveTarget(path);
    bool exists = false;
    struct stat old {};
    if (!MayReplace(target, exists, old)) return false;

    const std::string folder = FolderOf(target);
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp;
    TempResult result = WriteUnnamedTemporary(folder, name, bytes, exists, old, temp);
    if (result == TempResult::kUnsupported) {
        result = WriteNamedTemporary(folder, name, bytes, exists, old, temp);
    }
    if (result != TempResult::kNamed) return false;

    // The file may have become read-only while we wrote.
    bool stillExists = false;
    struct stat now {};
    if (!MayReplace(target, stillExists, now) || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the new content is in place either way.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

std::string DataFilePath(std::string_view exePath, std::string_view suffix) {
    // The file name starts after the last separator of either kind.
    auto sep = exePath.find_last_of("/\\");
    std::size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
    auto dot = exePath.rfind('.');
    // Only a dot inside the file name starts an extension, and a leading dot
    // marks a hidden name, not an extension.
    std::size_t end = exePath.size();
    if (dot != std::string_view::npos && dot > nameStart) end = dot;
    std::string path(exePath.substr(0, end));
    path += suffix;
    return path;
}

std::string RunningExecutablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(n));
            // After the program file was replaced (an upgrade while running)
            // the kernel names the old one "... (deleted)"; the data files
            // still belong beside the program's path.
            constexpr std::string_view kDeleted = " (deleted)";
            if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) {
                struct stat st {};
                if (::stat(path.c_str(), &st) != 0) path.resize(path.size() - kDeleted.size());
            }
            return path;
        }
        if (buffer.size() >= (1u << 16)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string DataFilePath(std::string_view suffix) {
    return DataFilePath(RunningExecutablePath(), suffix);
}

std::string RecordFileBytes(const CallerTable& table) {
    std::string out;
    out.reserve(RECORD_FILE_HEADER_SIZE + kRecordSize * table.size());
    PutInt32(out, DATA_FILE_TAG);
    PutInt32(out, static_cast<std::int32_t>(table.size()));
    for (const auto& record : table) {
        out.append(reinterpret_cast<const char*>(record.get()), kRecordSize);
    }
    return out;
}

std::string SettingsFileBytes(const Settings& settings) {
    std::string out;
    out.reserve(SETTINGS_FILE_SIZE);
    PutInt32(out, DATA_FILE_TAG);
    PutInt32(out, settings.m_bSpeak);
    PutInt32(out, settings.m_bPopup);
    PutInt32(out, settings.m_nInterface);
    return out;
}

bool LoadRecords(std::int64_t length, const DataReader& read, CallerTable& table) {
    // Too short for the header and one record: ignored, the table keeps
    // what it holds.
    if (length < static_cast<std::int64_t>(RECORD_FILE_HEADER_SIZE + kRecordSize)) return false;
    bool failed = false;
    std::int32_t tag = 0;
    if (!ReadInt32(read, tag, failed) || tag != DATA_FILE_TAG) return false;
    std::int32_t count = 0;
    if (!ReadInt32(read, count, failed)) return false;

    table.clear();
    if (count <= 0) return true;  // a negative count reads nothing
    // Never more records than the file can hold, whatever the count says.
    const auto fit = static_cast<std::uint64_t>(length - RECORD_FILE_HEADER_SIZE) / kRecordSize;
    const auto wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), fit);
    table.reserve(static_cast<std::size_t>(wanted));
    for (std::uint64_t i = 0; i < wanted; ++i) {
        auto record = NewCallerRecord();
        const std::size_t got =
            ReadFull(read, reinterpret_cast<char*>(record.get()), kRecordSize, failed);
        // Only complete records enter the table; a system error keeps those
        // read before it.
        if (got != kRecordSize) return false;
        TerminateField(record->szName);
        TerminateField(record->szSpeakText);
        TerminateField(record->szPhoneNumber);
        TerminateField(record->szCallTime);
        table.push_back(std::move(record));
    }
    return wanted == static_cast<std::uint64_t>(count);
}

bool LoadSettingsData(std::int64_t length, const DataReader& read, Settings& settings) {
    if (length != static_cast<std::int64_t>(SETTINGS_FILE_SIZE)) return false;
    bool failed = false;
    std::int32_t tag = 0;
    if (!ReadInt32(read, tag, failed) || tag != DATA_FILE_TAG) return false;
    // Straight into the settings, one by one: a failure keeps those read.
    for (std::int32_t* value : {&settings.m_bSpeak, &settings.m_bPopup, &settings.m_nInterface}) {
        if (!ReadInt32(read, *value, failed)) return false;
    }
    return true;
}

bool LoadRecordBytes(std::string_view bytes, CallerTable& table) {
    return LoadRecords(static_cast<std::int64_t>(bytes.size()), MemoryReader(bytes), table);
}

bool LoadSettingsBytes(std::string_view bytes, Settings& settings) {
    return LoadSettingsData(static_cast<std::int64_t>(bytes.size()), MemoryReader(bytes), settings);
}

bool LoadRecordFile(const std::string& path, CallerTable& table) {
    std::int64_t length = 0;
    CFd fd(OpenForLoad(path, length));
    if (fd.Get() < 0) return false;
    return LoadRecords(length, FdReader(fd.Get()), table);
}

bool SaveRecordFile(const std::string& path, const CallerTable& table) {
    return ReplaceFile(path, RecordFileBytes(table));
}

bool LoadSettingsFile(const std::string& path, Settings& settings) {
    std::int64_t length = 0;
    CFd fd(OpenForLoad(path, length));
    if (fd.Get() < 0) return false;
    return LoadSettingsData(length, FdReader(fd.Get()), settings);
}

bool SaveSettingsFile(const std::string& path, const Settings& settings) {
    return ReplaceFile(path, SettingsFileBytes(settings));
}

bool CDataFiles::LoadPhoneBook(CallerTable& phoneBook) const {
    return LoadRecordFile(PhoneBookPath(), phoneBook);
}
bool CDataFiles::SavePhoneBook(const CallerTable& phoneBook) const {
    return SaveRecordFile(PhoneBookPath(), phoneBook);
}
bool CDataFiles::LoadCallLog(CallerTable& callLog) const {
    return LoadRecordFile(CallLogPath(), callLog);
}
bool CDataFiles::SaveCallLog(const CallerTable& callLog) const {
    return SaveRecordFile(CallLogPath(), callLog);
}
bool CDataFiles::LoadSettings(Settings& settings) const {
    return LoadSettingsFile(SettingsPath(), settings);
}
bool CDataFiles::SaveSettings(const Settings& settings) const {
    return SaveSettingsFile(SettingsPath(), settings);
}
