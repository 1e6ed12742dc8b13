/*
 * Builds the fixtures the record tests share: a temporary folder that removes itself, raw byte
 * reads and writes, records filled through the program's own field setter, and hand-made file
 * bytes (little-endian integers and zero-padded 645-byte records) that let a test write files the
 * loader must cope with. The helpers do not depend on each other; a test usually creates a
 * CTempDir, forms paths with its operator/, and writes or reads files there.
 */
#pragma once
// Helpers shared by the record and data-file tests.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "records/CallerRecord.h"
#include "records/DataFiles.h"

namespace records_test {

// A fresh folder, removed with everything in it at the end.
class CTempDir {
public:
    CTempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "belvox-rec-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place; on failure m_path stays empty and the destructor
        // removes nothing.
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~CTempDir() {
        if (m_path.empty()) return;
        std::error_code ec;
        // Restore write permission so removal works after permission tests.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    // Joins with a plain slash, so dir / "x.CallLog" gives the folder path followed by /x.CallLog.
    std::string operator/(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    std::string m_path;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // trunc drops any earlier content, so a test can rewrite the same file with new bytes.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::unique_ptr<CallerRecord> MakeRecord(std::string_view name, std::string_view speak,
                                                std::string_view number, std::string_view time) {
    // Every field goes through SetRecordField, so the record is filled the way the program fills
    // it.
    auto r = NewCallerRecord();
    SetRecordField(r->szName, name);
    SetRecordField(r->szSpeakText, speak);
    SetRecordField(r->szPhoneNumber, number);
    SetRecordField(r->szCallTime, time);
    return r;
}

// Little-endian 32-bit value as file bytes.
inline std::string Le32(std::int32_t value) {
    // Casting first keeps negative values in two's-complement form; the low byte goes first, so
    // Le32(7) gives 07 00 00 00.
    auto u = static_cast<std::uint32_t>(value);
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return s;
}

// The 645 raw bytes of a record whose fields are padded with zeros.
inline std::string RawRecord(std::string_view name, std::string_view speak, std::string_view number,
                             std::string_view time) {
    auto field = [](std::string_view text, std::size_t width) {
        std::string f(text);
        f.resize(width, '\0');
        return f;
    };
    // The widths 260, 260, 25 and 100 add up to 645; resize pads short text with zeros and cuts
    // longer text to the width.
    return field(name, 260) + field(speak, 260) + field(number, 25) + field(time, 100);
}

// Names in the folder other than `except`.
inline std::vector<std::string> OtherEntries(const std::string& folder,
                                             std::initializer_list<std::string_view> except) {
    std::vector<std::string> names;
    // Entries come in directory order, which is unspecified, so callers should not rely on the
    // order of the result.
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        bool known = false;
        for (auto x : except) known = known || name == x;
        if (!known) names.push_back(name);
    }
    return names;
}

}  // namespace records_test
