#pragma once
// One detected incoming call: made on the capture thread, consumed by the
// incoming-call handler on the user-interface thread.

#include <cstdint>
#include <type_traits>

struct CallNotice {
    char szCaller[100];        // caller's SIP user part, lower case, NUL-terminated, <= 99 chars
    char szFromIP[20];         // frame's IPv4 destination (the calling side)
    char szToIP[20];           // frame's IPv4 source (the ringing phone)
    std::uint16_t nToPort;     // UDP source port, host order
    std::uint16_t nFromPort;   // UDP destination port, host order
};

static_assert(std::is_trivially_copyable_v<CallNotice>);
