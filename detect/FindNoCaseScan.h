#pragma once
// Internal to the ringing detector: the case-folding scan behind FindNoCase,
// shared by the plain build and the AVX2 build of the same code. Everything
// here has internal linkage, so each translation unit keeps its own copy
// compiled for its own instruction set.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// A pattern prepared for scanning. The scan compares two bytes per position
// first: byte 0 and the probe, the farthest byte that is not a letter (an
// exact comparison), else the last.
struct ScanPattern {
    const char* text;
    std::size_t n;
    std::size_t probe;
    bool foldA;  // byte 0 folds case
    bool foldB;  // the probe folds case

    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(text); }
};

namespace {

constexpr std::uint8_t Fold(std::uint8_t b) {
    return static_cast<std::uint8_t>(b - 'A') < 26 ? static_cast<std::uint8_t>(b | 0x20) : b;
}

constexpr bool IsLowerLetter(std::uint8_t c) {
    return static_cast<std::uint8_t>(c - 'a') < 26;
}
constexpr bool IsUpperLetter(std::uint8_t c) {
    return static_cast<std::uint8_t>(c - 'A') < 26;
}

// The value OR-ed into a frame byte before it is compared with pattern byte
// `c`: a byte folds to a lower-case letter exactly when OR-ing 0x20 into it
// gives the letter; other bytes are compared unchanged. For a capital in the
// pattern the OR makes every comparison fail, as folding would.
constexpr std::uint8_t LaneOr(std::uint8_t c) {
    return (IsLowerLetter(c) || IsUpperLetter(c)) ? 0x20 : 0;
}

constexpr ScanPattern MakeScanPattern(const char* text, std::size_t n) {
    std::size_t probe = n - 1;
    for (std::size_t j = n - 1; j > 0; --j) {
        if (LaneOr(static_cast<std::uint8_t>(text[j])) == 0) {
            probe = j;
            break;
        }
    }
    return {text, n, probe, LaneOr(static_cast<std::uint8_t>(text[0])) != 0,
            LaneOr(static_cast<std::uint8_t>(text[probe])) != 0};
}

// Does the pattern match at `at`, given that its first byte does?
inline bool RestMatches(const std::uint8_t* at, const std::uint8_t* pat, std::size_t n) {
    for (std::size_t j = 1; j < n; ++j) {
        if (Fold(at[j]) != pat[j]) return false;
    }
    return true;
}

// One position at a time.
[[maybe_unused]] std::ptrdiff_t ScanBytes(const std::uint8_t* frame, std::size_t from,
                                          std::size_t lastStart, const ScanPattern& p) {
    const std::uint8_t* pat = p.Bytes();
    const std::size_t n = p.n;
    const std::uint8_t c0 = pat[0], or0 = LaneOr(c0);
    for (std::size_t i = from; i <= lastStart; ++i) {
        if ((frame[i] | or0) == c0 && RestMatches(frame + i, pat, n))
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

#if defined(__SSE2__)
// Many positions at once: a position is a candidate when its first pattern
// byte and one more (see ProbeIndex) match, which is rare in media payloads
// and in SIP text alike; only candidates are compared in full. The last block
// is moved back to end exactly at `lastStart`, so nothing is read past the
// frame and no position is left to a byte loop. Vec supplies the vector width
// and operations; FoldA/FoldB say whether either probe folds case.
template <class Vec, bool FoldA, bool FoldB>
std::ptrdiff_t ScanBlocksWith(const std::uint8_t* frame, std::size_t from, std::size_t lastStart,
                              const ScanPattern& pattern) {
    constexpr std::size_t W = Vec::kWidth;
    const std::uint8_t* pat = pattern.Bytes();
    const std::size_t n = pattern.n, probe = pattern.probe;
    const auto a = Vec::Splat(pat[0]);
    const auto b = Vec::Splat(pat[probe]);
    auto candidates = [&](std::size_t at) -> std::uint64_t {
        return Vec::template Candidates<FoldA, FoldB>(frame + at, frame + at + probe, a, b);
    };
    auto check = [&](std::size_t at, std::uint64_t mask) -> std::ptrdiff_t {
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t pos = at + static_cast<std::size_t>(std::countr_zero(mask));
            if (RestMatches(frame + pos, pat, n)) return static_cast<std::ptrdiff_t>(pos);
        }
        return -1;
    };
    const std::size_t end = lastStart + 1;  // one past the last start position
    std::size_t i = from;
    for (; i + 2 * W <= end; i += 2 * W) {
        const std::uint64_t m0 = candidates(i), m1 = candidates(i + W);
        if ((m0 | m1) == 0) continue;
        if (const auto r = check(i, m0); r >= 0) return r;
        if (const auto r = check(i + W, m1); r >= 0) return r;
    }
    for (; i + W <= end; i += W) {
        if (const auto r = check(i, candidates(i)); r >= 0) return r;
    }
    if (i == end) return -1;
    // The rest, as one block ending at the last position; those before i are done.
    const std::size_t at = end - W;
    return check(at, candidates(at) & (~std::uint64_t{0} << (i - at)));
}

template <class Vec>
std::ptrdiff_t ScanBlocks(const std::uint8_t* frame, std::size_t from, std::size_t lastStart,
                          const ScanPattern& p) {
    if (p.foldA) {
        return p.foldB ? ScanBlocksWith<Vec, true, true>(frame, from, lastStart, p)
                       : ScanBlocksWith<Vec, true, false>(frame, from, lastStart, p);
    }
    return p.foldB ? ScanBlocksWith<Vec, false, true>(frame, from, lastStart, p)
                   : ScanBlocksWith<Vec, false, false>(frame, from, lastStart, p);
}

struct Sse2 {
    static constexpr std::size_t kWidth = 16;
    static __m128i Splat(std::uint8_t c) { return _mm_set1_epi8(static_cast<char>(c)); }
    template <bool Fold>
    static __m128i Lanes(const std::uint8_t* p, __m128i c) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if constexpr (Fold) v = _mm_or_si128(v, _mm_set1_epi8(0x20));
        return _mm_cmpeq_epi8(v, c);
    }
    template <bool FoldA, bool FoldB>
    static std::uint64_t Candidates(const std::uint8_t* pa, const std::uint8_t* pb, __m128i a,
                                    __m128i b) {
        const __m128i hit = _mm_and_si128(Lanes<FoldA>(pa, a), Lanes<FoldB>(pb, b));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
    }
};
#endif

#if defined(__AVX2__)
struct Avx2 {
    static constexpr std::size_t kWidth = 32;
    static __m256i Splat(std::uint8_t c) { return _mm256_set1_epi8(static_cast<char>(c)); }
    template <bool Fold>
    static __m256i Lanes(const std::uint8_t* p, __m256i c) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        if constexpr (Fold) v = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
        return _mm256_cmpeq_epi8(v, c);
    }
    template <bool FoldA, bool FoldB>
    static std::uint64_t Candidates(const std::uint8_t* pa, const std::uint8_t* pb, __m256i a,
                                    __m256i b) {
        const __m256i hit = _mm256_and_si256(Lanes<FoldA>(pa, a), Lanes<FoldB>(pb, b));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
    }
};
#endif

#if defined(__AVX512BW__)
struct Avx512 {
    static constexpr std::size_t kWidth = 64;
    static __m512i Splat(std::uint8_t c) { return _mm512_set1_epi8(static_cast<char>(c)); }
    template <bool Fold>
    static __mmask64 Lanes(const std::uint8_t* p, __m512i c) {
        __m512i v = _mm512_loadu_si512(p);
        if constexpr (Fold) v = _mm512_or_si512(v, _mm512_set1_epi8(0x20));
        return _mm512_cmpeq_epi8_mask(v, c);
    }
    template <bool FoldA, bool FoldB>
    static std::uint64_t Candidates(const std::uint8_t* pa, const std::uint8_t* pb, __m512i a,
                                    __m512i b) {
        return _kand_mask64(Lanes<FoldA>(pa, a), Lanes<FoldB>(pb, b));
    }
};
#endif

}  // namespace

// The scan built for wider vectors (FindNoCaseWide.cpp); call only where the
// CPU has them. Each needs at least its vector width of positions.
std::ptrdiff_t ScanAvx2(const std::uint8_t* frame, std::size_t from, std::size_t lastStart,
                        const ScanPattern& pattern);
std::ptrdiff_t ScanAvx512(const std::uint8_t* frame, std::size_t from, std::size_t lastStart,
                          const ScanPattern& pattern);
