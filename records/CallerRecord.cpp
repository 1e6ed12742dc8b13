#include "records/CallerRecord.h"

#include <cstring>

std::unique_ptr<CallerRecord> NewCallerRecord() {
    return std::make_unique<CallerRecord>();  // value-initialised: all zero
}

std::size_t Utf8FitLength(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    std::size_t n = maxBytes;
    // Step back over continuation bytes (10xxxxxx) so the cut lands on the
    // first byte of a character, which is then left out whole.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

void SetRecordField(char* field, std::size_t width, std::string_view text) {
    std::memset(field, 0, width);
    if (width == 0) return;
    std::size_t n = Utf8FitLength(text, width - 1);
    std::memcpy(field, text.data(), n);
}

CallerRecord* FindContact(const CallerTable& phoneBook, std::string_view caller) {
    for (const auto& contact : phoneBook) {
        if (caller.find(FieldText(contact->szPhoneNumber)) != std::string_view::npos) {
            return contact.get();
        }
    }
    return nullptr;
}

void AppendCallLogEntry(CallerTable& callLog, std::unique_ptr<CallerRecord> record) {
    if (!record) return;
    callLog.push_back(std::move(record));
    // Normally this drops one entry; a table that came from a longer foreign
    // file is brought down to the limit at once, oldest first.
    if (callLog.size() > CALL_LOG_LIMIT) {
        callLog.erase(callLog.begin(), callLog.begin() + static_cast<std::ptrdiff_t>(
                                                             callLog.size() - CALL_LOG_LIMIT));
    }
}
