#pragma once
// The ringing detector: decides from the bytes of one captured frame whether
// it carries a SIP "180 Ringing" response and, if so, what the call is.
// Pure functions: no state is kept between frames.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "detect/CallNotice.h"

// Index of the first position at or after `start` where `pattern` (given in
// lower case) occurs in the first `frameLength` bytes of `frame`, comparing
// frame bytes 'A'..'Z' as lower case and every other byte unchanged; -1 when
// there is none. A match must lie wholly inside the frame; an empty pattern
// never matches. The frame is searched in place.
std::ptrdiff_t FindNoCase(const char* pattern, std::size_t patternLength, const std::uint8_t* frame,
                          std::size_t frameLength, std::size_t start);

// The notice for one Ethernet/IPv4/UDP frame of `capturedLength` bytes, or
// null when the frame is not a "180 Ringing" the detector recognises. Never
// reads at or beyond `capturedLength`.
std::unique_ptr<CallNotice> DetectRinging(const std::uint8_t* frame, std::size_t capturedLength);
