// Settings loader on arbitrary bytes: only a 16-byte file with the tag is
// taken, and then exactly as stored.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/DataFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Settings s{11, 22, 33};
    const bool loaded = LoadSettingsBytes(bytes, s);
    const bool valid = size == 16 && bytes.substr(0, 4) == std::string_view("\xE8\x03\x00\x00", 4);
    if (loaded != valid) std::abort();
    if (loaded) {
        if (SettingsFileBytes(s) != bytes) std::abort();
    } else if (s.m_bSpeak != 11 || s.m_bPopup != 22 || s.m_nInterface != 33) {
        std::abort();
    }
    return 0;
}
