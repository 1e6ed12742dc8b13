#pragma once
// Where the three data files live and how they are read and written.
// Loads and saves never report to the user; the bool results are for tests.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "records/CallerRecord.h"

inline constexpr std::int32_t DATA_FILE_TAG = 1000;

// The data file path for an executable path: cut at the last "." of the file
// name (either separator ends a folder name), or the whole path when the name
// has none, then append `suffix`.
std::string DataFilePath(std::string_view exePath, std::string_view suffix);
// The same for the running executable (/proc/self/exe).
std::string DataFilePath(std::string_view suffix);
// The running executable's full path; empty when it cannot be read.
std::string RunningExecutablePath();

// The three switches and the interface position kept in the settings file.
struct Settings {
    std::int32_t m_bSpeak = 1;       // nonzero: announce calls, speak start-up sentences
    std::int32_t m_bPopup = 1;       // nonzero: pop the window up on a call
    std::int32_t m_nInterface = -1;  // chooser position to start on; -1 = none
};

// The data files of one program: `prefix` plus ".PhoneBook", ".CallLog", ".cfg".
class CDataFiles {
public:
    explicit CDataFiles(std::string prefix) : m_strPrefix(std::move(prefix)) {}
    // Files beside the running executable.
    static CDataFiles ForExecutable() { return CDataFiles(DataFilePath("")); }

    const std::string& Prefix() const { return m_strPrefix; }
    std::string PhoneBookPath() const { return m_strPrefix + ".PhoneBook"; }
    std::string CallLogPath() const { return m_strPrefix + ".CallLog"; }
    std::string SettingsPath() const { return m_strPrefix + ".cfg"; }

    bool LoadPhoneBook(CallerTable& phoneBook) const;
    bool SavePhoneBook(const CallerTable& phoneBook) const;
    bool LoadCallLog(CallerTable& callLog) const;
    bool SaveCallLog(const CallerTable& callLog) const;
    bool LoadSettings(Settings& settings) const;
    bool SaveSettings(const Settings& settings) const;

private:
    std::string m_strPrefix;
};

// The record-file procedures behind the members above, by path.
//
// Loads return true when the file was valid and read through. A missing,
// too short or foreign file leaves the table or settings as they were; a
// read error keeps what was read before it. No load ever deletes a file.
//
// Saves return true when the new content is in place. They write a private
// temporary file in the same folder, flush it and rename it over the old
// file, so a failure at any point leaves the old file exactly as it was and
// no temporary file behind. A file that cannot be opened for writing is
// left alone, as is one in a folder without write permission.
bool LoadRecordFile(const std::string& path, CallerTable& table);
bool SaveRecordFile(const std::string& path, const CallerTable& table);
bool LoadSettingsFile(const std::string& path, Settings& settings);
bool SaveSettingsFile(const std::string& path, const Settings& settings);

// The byte layouts, for files and for tests and fuzzing alike.
inline constexpr std::size_t RECORD_FILE_HEADER_SIZE = 8;
inline constexpr std::size_t SETTINGS_FILE_SIZE = 16;

// The exact bytes a save writes.
std::string RecordFileBytes(const CallerTable& table);
std::string SettingsFileBytes(const Settings& settings);

// Reads up to `size` bytes into `buffer`: the count read (0 at the end) or
// -1 with errno set on a system error. Short reads are allowed.
using DataReader = std::function<long(char* buffer, std::size_t size)>;

// The load rules over any byte source whose total length is `length`.
bool LoadRecords(std::int64_t length, const DataReader& read, CallerTable& table);
bool LoadSettingsData(std::int64_t length, const DataReader& read, Settings& settings);
// The same over bytes in memory.
bool LoadRecordBytes(std::string_view bytes, CallerTable& table);
bool LoadSettingsBytes(std::string_view bytes, Settings& settings);
