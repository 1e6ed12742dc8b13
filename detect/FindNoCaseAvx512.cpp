// The case-folding scan built for AVX-512BW; chosen at run time where the CPU has it.

#include "detect/FindNoCaseScan.h"

std::ptrdiff_t ScanAvx512(const std::uint8_t* frame, std::size_t from, std::size_t lastStart,
                          const ScanPattern& pattern) {
    return ScanBlocks<Avx512>(frame, from, lastStart, pattern);
}
