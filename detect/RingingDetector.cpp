#include "detect/RingingDetector.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t Fold(std::uint8_t b) {
    return static_cast<std::uint8_t>(b - 'A') < 26 ? static_cast<std::uint8_t>(b | 0x20) : b;
}

constexpr bool IsLowerLetter(std::uint8_t c) { return static_cast<std::uint8_t>(c - 'a') < 26; }
constexpr bool IsUpperLetter(std::uint8_t c) { return static_cast<std::uint8_t>(c - 'A') < 26; }

// First byte in [p, end) that folds to the lower-case letter `c`, or `end`.
// A byte folds to such a letter exactly when OR-ing 0x20 into it gives the
// letter, so eight bytes are tested at once.
const std::uint8_t* FindLetter(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t c) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
        const std::uint64_t wanted = kOnes * c;
        const std::uint64_t caseBit = kOnes * 0x20;
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t x = (word | caseBit) ^ wanted;  // zero byte = hit
            const std::uint64_t hits = (x - kOnes) & ~x & kHigh;
            if (hits != 0) return p + std::countr_zero(hits) / 8;
            p += 8;
        }
    }
    for (; p < end; ++p) {
        if ((*p | 0x20) == c) return p;
    }
    return end;
}

// First byte in [p, end) whose folded value is `c`, or `end`.
const std::uint8_t* FindFirstByte(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t c) {
    if (p >= end) return end;
    if (IsLowerLetter(c)) return FindLetter(p, end, c);
    // A folded byte is never a capital, so a capital in the pattern never matches.
    if (IsUpperLetter(c)) return end;
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return hit ? static_cast<const std::uint8_t*>(hit) : end;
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

std::ptrdiff_t FindNoCase(const char* pattern, std::size_t patternLength,
                          const std::uint8_t* frame, std::size_t frameLength, std::size_t start) {
    if (patternLength == 0 || start >= frameLength || patternLength > frameLength - start) {
        return -1;
    }
    const auto* pat = reinterpret_cast<const std::uint8_t*>(pattern);
    // Positions after `last` cannot hold a whole match: a partial match there
    // would run into the end of the frame, which ends the search.
    const std::uint8_t* last = frame + (frameLength - patternLength);
    const std::uint8_t* p = frame + start;
    while (p <= last) {
        p = FindFirstByte(p, last + 1, pat[0]);
        if (p > last) break;
        std::size_t i = 1;
        while (i < patternLength && Fold(p[i]) == pat[i]) ++i;
        if (i == patternLength) return p - frame;
        ++p;
    }
    return -1;
}

std::unique_ptr<CallNotice> DetectRinging(const std::uint8_t* frame, std::size_t capturedLength) {
    // The addresses end at byte 33 and the ports at 17 + 4 * IHL: a frame too
    // short for them yields nothing.
    if (capturedLength < 34) return nullptr;
    const std::size_t udp = 14 + 4 * static_cast<std::size_t>(frame[14] & 0x0F);
    if (capturedLength < udp + 4) return nullptr;
    const std::uint16_t sourcePort = static_cast<std::uint16_t>(frame[udp] << 8 | frame[udp + 1]);
    const std::uint16_t destPort = static_cast<std::uint16_t>(frame[udp + 2] << 8 | frame[udp + 3]);

    static constexpr char kRinging[] = "180 ringing";
    static constexpr char kLength[] = "content-length:";
    const std::ptrdiff_t p1 = FindNoCase(kRinging, sizeof kRinging - 1, frame, capturedLength, 0);
    if (p1 < 0) return nullptr;
    // Only the frame's first "content-length:" counts, and it must follow.
    const std::ptrdiff_t p2 = FindNoCase(kLength, sizeof kLength - 1, frame, capturedLength, 0);
    if (p2 < p1) return nullptr;

    // The working text runs from p1 up to p2, or up to a NUL inside it. It is
    // searched in place: matching a lower-case pattern with FindNoCase is the
    // same as matching exactly on a lower-cased copy.
    std::size_t end = static_cast<std::size_t>(p2);
    if (const void* nul = std::memchr(frame + p1, 0, end - static_cast<std::size_t>(p1))) {
        end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - frame);
    }
    const std::ptrdiff_t from = FindNoCase("from:", 5, frame, end, static_cast<std::size_t>(p1));
    if (from < 0) return nullptr;
    // Not confined to the From line: the next "<sip:" anywhere counts.
    const std::ptrdiff_t sip = FindNoCase("<sip:", 5, frame, end, static_cast<std::size_t>(from));
    if (sip < 0) return nullptr;
    const std::size_t user = static_cast<std::size_t>(sip) + 5;
    const void* at = std::memchr(frame + user, '@', end - user);
    if (at == nullptr) return nullptr;
    std::size_t userLength = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - frame) - user;

    // A URI without a user part makes the "@" of some later line count; the
    // text up to it is header debris, not a caller, and is not shown.
    if (std::memchr(frame + user, '\r', userLength) || std::memchr(frame + user, '\n', userLength)) {
        userLength = 0;
    }
    userLength = CutWithoutSplitting(frame + user, userLength, sizeof(CallNotice::szCaller) - 1);

    auto notice = std::make_unique<CallNotice>();  // value-initialised: zero-filled
    std::transform(frame + user, frame + user + userLength, notice->szCaller,
                   [](std::uint8_t b) { return static_cast<char>(Fold(b)); });
    std::snprintf(notice->szFromIP, sizeof notice->szFromIP, "%d.%d.%d.%d", frame[30], frame[31],
                  frame[32], frame[33]);
    std::snprintf(notice->szToIP, sizeof notice->szToIP, "%d.%d.%d.%d", frame[26], frame[27],
                  frame[28], frame[29]);
    notice->nToPort = sourcePort;
    notice->nFromPort = destPort;
    return notice;
}
