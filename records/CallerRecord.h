#pragma once
// The fixed 645-byte record shared by phone-book contacts and call-log
// entries. Its layout is the unit of the record files and must not change.

#include <cstddef>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

struct CallerRecord {
    char szName[260];
    char szSpeakText[260];
    char szPhoneNumber[25];
    char szCallTime[100];
};

static_assert(sizeof(CallerRecord) == 645);
static_assert(offsetof(CallerRecord, szName) == 0);
static_assert(offsetof(CallerRecord, szSpeakText) == 260);
static_assert(offsetof(CallerRecord, szPhoneNumber) == 520);
static_assert(offsetof(CallerRecord, szCallTime) == 545);
static_assert(std::is_trivially_copyable_v<CallerRecord>);
static_assert(std::is_standard_layout_v<CallerRecord>);

// An ordered, growable table that owns its records.
using CallerTable = std::vector<std::unique_ptr<CallerRecord>>;

inline constexpr std::size_t CALL_LOG_LIMIT = 1000;

// A new zero-filled record.
std::unique_ptr<CallerRecord> NewCallerRecord();

// Length of the UTF-8 prefix of `text` that fits in `maxBytes` bytes without
// splitting a character.
std::size_t Utf8FitLength(std::string_view text, std::size_t maxBytes);

// Writes `text` into a fixed field: zero-fills the field, then copies at most
// N - 1 bytes, cut on a UTF-8 character boundary, so the field stays
// NUL-terminated inside its width.
void SetRecordField(char* field, std::size_t width, std::string_view text);
template <std::size_t N>
void SetRecordField(char (&field)[N], std::string_view text) {
    SetRecordField(field, N, text);
}

// The text of a field: up to its first NUL, never past its width.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return {field, n};
}

// First contact, in table order, whose szPhoneNumber occurs in `caller`
// (exact bytes; an empty number matches every caller). Null when none.
CallerRecord* FindContact(const CallerTable& phoneBook, std::string_view caller);

// Appends `record` to the call log; beyond CALL_LOG_LIMIT the oldest entries
// are dropped and released, so the log never holds more than the limit
// afterwards. A null record is ignored.
void AppendCallLogEntry(CallerTable& callLog, std::unique_ptr<CallerRecord> record);
