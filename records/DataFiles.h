#pragma once
// Where the three data files live and how they are read and written.
// Loads and saves never report to the user; the bool results are for tests.

#include <cstdint>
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
bool LoadRecordFile(const std::string& path, CallerTable& table);
bool SaveRecordFile(const std::string& path, const CallerTable& table);
bool LoadSettingsFile(const std::string& path, Settings& settings);
bool SaveSettingsFile(const std::string& path, const Settings& settings);
