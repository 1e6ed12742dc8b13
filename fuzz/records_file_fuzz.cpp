// Record-file loader on arbitrary bytes: no crash, no unbounded allocation,
// every loaded field terminated inside its width, and what loads saves and
// loads back the same.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "records/DataFiles.h"

namespace {

template <std::size_t N>
void CheckField(const char (&field)[N]) {
    if (std::memchr(field, '\0', N) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Once in memory at a stretch, once through short reads of varying size.
    CallerTable whole;
    whole.push_back(NewCallerRecord());
    const bool loaded = LoadRecordBytes(bytes, whole);

    std::size_t pos = 0;
    const std::size_t step = size == 0 ? 1 : 1 + data[0] % 700;
    DataReader reader = [&](char* buffer, std::size_t want) -> long {
        std::size_t n = std::min({want, step, size - pos});
        std::memcpy(buffer, data + pos, n);
        pos += n;
        return static_cast<long>(n);
    };
    CallerTable pieces;
    pieces.push_back(NewCallerRecord());
    const bool loadedInPieces = LoadRecords(static_cast<std::int64_t>(size), reader, pieces);
    if (loaded != loadedInPieces) std::abort();

    const std::size_t fit = size < 8 ? 0 : (size - 8) / sizeof(CallerRecord);
    if (whole.size() > fit && !(whole.size() == 1 && size < 653)) std::abort();
    for (const auto& r : whole) {
        CheckField(r->szName);
        CheckField(r->szSpeakText);
        CheckField(r->szPhoneNumber);
        CheckField(r->szCallTime);
    }
    if (size >= 653 && RecordFileBytes(whole) != RecordFileBytes(pieces)) std::abort();

    // Anything that was read in saves to bytes that load back unchanged.
    if (size >= 653 && whole.size() > 0) {
        const std::string saved = RecordFileBytes(whole);
        CallerTable again;
        if (!LoadRecordBytes(saved, again)) std::abort();
        if (RecordFileBytes(again) != saved) std::abort();
    }
    return 0;
}
