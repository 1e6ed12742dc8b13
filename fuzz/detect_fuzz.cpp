// Fuzz target: the ringing detector on arbitrary frame bytes. The input is
// copied to a buffer of exactly its size so that any read past the captured
// length is caught; the notice, when made, must hold NUL-terminated texts of
// the fixed sizes and a caller free of capitals and line breaks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "detect/RingingDetector.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool IsTerminated(const char* text, std::size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto frame = std::make_unique<std::uint8_t[]>(size);
    if (size) std::memcpy(frame.get(), data, size);
    auto notice = DetectRinging(frame.get(), size);
    if (notice) {
        Check(IsTerminated(notice->szCaller, sizeof notice->szCaller));
        Check(IsTerminated(notice->szFromIP, sizeof notice->szFromIP));
        Check(IsTerminated(notice->szToIP, sizeof notice->szToIP));
        Check(std::strlen(notice->szFromIP) <= 15 && std::strlen(notice->szToIP) <= 15);
        for (const char* p = notice->szCaller; *p; ++p) {
            Check(!(*p >= 'A' && *p <= 'Z') && *p != '\r' && *p != '\n');
        }
    }
    // The search on its own, from a start taken from the input.
    if (size >= 2) {
        const std::size_t start = data[0] % size;
        const std::size_t patternLength = 1 + data[1] % 16;
        if (patternLength <= size) {
            const std::ptrdiff_t at = FindNoCase(reinterpret_cast<const char*>(frame.get()),
                                                 patternLength, frame.get(), size, start);
            Check(at == -1 || (static_cast<std::size_t>(at) >= start &&
                               static_cast<std::size_t>(at) + patternLength <= size));
        }
    }
    return 0;
}
