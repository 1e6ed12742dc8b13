#include "detect/RingingDetector.h"
#include "detect/FindNoCaseScan.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace {

#if defined(BELVOX_WIDE_SCAN)
// Read once at start-up. Should a search run before this (from another static
// initialiser), it finds both false and takes the narrower scan: same result.
const bool kHasAvx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") != 0;
}();
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

std::ptrdiff_t Scan(const std::uint8_t* frame, std::size_t from, std::size_t lastStart,
                    const ScanPattern& pattern) {
    [[maybe_unused]] const std::size_t positions = lastStart - from + 1;
#if defined(BELVOX_WIDE_SCAN)
    if (positions >= 64 && kHasAvx512) return ScanAvx512(frame, from, lastStart, pattern);
    if (positions >= 32 && kHasAvx2) return ScanAvx2(frame, from, lastStart, pattern);
#endif
#if defined(__SSE2__)
    if (positions >= Sse2::kWidth) return ScanBlocks<Sse2>(frame, from, lastStart, pattern);
#endif
    return ScanBytes(frame, from, lastStart, pattern);
}

// FindNoCase for a pattern prepared once.
inline std::ptrdiff_t Find(const ScanPattern& pattern, const std::uint8_t* frame,
                           std::size_t frameLength, std::size_t start) {
    if (start >= frameLength || pattern.n > frameLength - start) return -1;
    // Positions after the last start cannot hold a whole match: a partial
    // match there would run into the end of the frame, which ends the search.
    return Scan(frame, start, frameLength - pattern.n, pattern);
}

constexpr char kRinging[] = "180 ringing";
constexpr char kLength[] = "content-length:";
constexpr ScanPattern kRingingPattern = MakeScanPattern(kRinging, sizeof kRinging - 1);
constexpr ScanPattern kLengthPattern = MakeScanPattern(kLength, sizeof kLength - 1);
constexpr ScanPattern kFromPattern = MakeScanPattern("from:", 5);
constexpr ScanPattern kSipPattern = MakeScanPattern("<sip:", 5);

// "%d.%d.%d.%d" of four bytes.
void FormatIPv4(char* out, const std::uint8_t* b) {
    for (int i = 0; i < 4; ++i) {
        unsigned v = b[i];
        if (v >= 100) *out++ = static_cast<char>('0' + v / 100);
        if (v >= 10) *out++ = static_cast<char>('0' + v / 10 % 10);
        *out++ = static_cast<char>('0' + v % 10);
        if (i < 3) *out++ = '.';
    }
    *out = '\0';
}

// Length of `text` cut to at most `limit` bytes without splitting a UTF-8
// character that the cut would otherwise end inside.
std::size_t CutWithoutSplitting(const std::uint8_t* text, std::size_t length, std::size_t limit) {
    if (length <= limit) return length;
    std::size_t cut = limit;
    for (std::size_t back = 0; back < 3 && cut > 0 && (text[cut] & 0xC0) == 0x80; ++back) {
        const std::uint8_t lead = text[cut - 1];
        --cut;
        if ((lead & 0xC0) == 0x80) continue;
        const std::size_t need = (lead & 0xE0) == 0xC0   ? 2
                                 : (lead & 0xF0) == 0xE0 ? 3
                                 : (lead & 0xF8) == 0xF0 ? 4
                                                         : 0;
        // Only a lead byte whose character really crosses the cut moves it.
        return (need != 0 && cut + need > limit) ? cut : limit;
    }
    return limit;
}

}  // namespace

std::ptrdiff_t FindNoCase(const char* pattern, std::size_t patternLength, const std::uint8_t* frame,
                          std::size_t frameLength, std::size_t start) {
    if (patternLength == 0) return -1;
    return Find(MakeScanPattern(pattern, patternLength), frame, frameLength, start);
}

std::unique_ptr<CallNotice> DetectRinging(const std::uint8_t* frame, std::size_t capturedLength) {
    // The addresses end at byte 33 and the ports at 17 + 4 * IHL: a frame too
    // short for them yields nothing.
    if (capturedLength < 34) return nullptr;
    const std::size_t udp = 14 + 4 * static_cast<std::size_t>(frame[14] & 0x0F);
    if (capturedLength < udp + 4) return nullptr;
    const std::uint16_t sourcePort = static_cast<std::uint16_t>(frame[udp] << 8 | frame[udp + 1]);
    const std::uint16_t destPort = static_cast<std::uint16_t>(frame[udp + 2] << 8 | frame[udp + 3]);

    const std::ptrdiff_t p1 = Find(kRingingPattern, frame, capturedLength, 0);
    if (p1 < 0) return nullptr;
    // Only the frame's first "content-length:" counts, and it must follow.
    const std::ptrdiff_t p2 = Find(kLengthPattern, frame, capturedLength, 0);
    if (p2 < p1) return nullptr;

    // The working text runs from p1 up to p2, or up to a NUL inside it. It is
    // searched in place: matching a lower-case pattern with FindNoCase is the
    // same as matching exactly on a lower-cased copy.
    std::size_t end = static_cast<std::size_t>(p2);
    if (const void* nul = std::memchr(frame + p1, 0, end - static_cast<std::size_t>(p1))) {
        end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - frame);
    }
    const std::ptrdiff_t from = Find(kFromPattern, frame, end, static_cast<std::size_t>(p1));
    if (from < 0) return nullptr;
    // Not confined to the From line: the next "<sip:" anywhere counts.
    const std::ptrdiff_t sip = Find(kSipPattern, frame, end, static_cast<std::size_t>(from));
    if (sip < 0) return nullptr;
    const std::size_t user = static_cast<std::size_t>(sip) + 5;
    const void* at = std::memchr(frame + user, '@', end - user);
    if (at == nullptr) return nullptr;
    std::size_t userLength =
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - frame) - user;

    // A URI without a user part makes the "@" of some later line count; the
    // text up to it is header debris, not a caller, and is not shown.
    if (std::memchr(frame + user, '\r', userLength) ||
        std::memchr(frame + user, '\n', userLength)) {
        userLength = 0;
    }
    userLength = CutWithoutSplitting(frame + user, userLength, sizeof(CallNotice::szCaller) - 1);

    auto notice = std::make_unique<CallNotice>();  // value-initialised: zero-filled
    std::transform(frame + user, frame + user + userLength, notice->szCaller,
                   [](std::uint8_t b) { return static_cast<char>(Fold(b)); });
    FormatIPv4(notice->szFromIP, frame + 30);
    FormatIPv4(notice->szToIP, frame + 26);
    notice->nToPort = sourcePort;
    notice->nFromPort = destPort;
    return notice;
}
