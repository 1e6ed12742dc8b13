// The case-folding scan built for AVX2; chosen at run time where the CPU has it.

#include "detect/FindNoCaseScan.h"

std::ptrdiff_t ScanAvx2(const std::uint8_t* frame, std::size_t from, std::size_t lastStart,
                        const ScanPattern& pattern) {
    return ScanBlocks<Avx2>(frame, from, lastStart, pattern);
}
