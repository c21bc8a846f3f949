#ifndef VANTORIX_INSTALLER_SZDD_COMPRESSOR_H_
#define VANTORIX_INSTALLER_SZDD_COMPRESSOR_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vx {

// Compresses `input` into the SZDD format that the Windows COMPRESS/EXPAND
// tools and libmspack read: the 14-byte header ("SZDD", 88 F0 27 33, mode 'A',
// the missing character, the u32 expanded length) and LZSS data over a
// 4096-byte window that starts filled with spaces, written from position 4080.
// REQUIRES: input.size() < 2^32 (the header holds the length in 32 bits).
std::vector<uint8_t> SzddCompress(std::span<const uint8_t> input, uint8_t missing_char = 0);

// The missing character that COMPRESS -r would record for `name`: the last
// character of its extension, or 0 when it has none.
uint8_t SzddMissingChar(std::string_view name);

}  // namespace vx

#endif  // VANTORIX_INSTALLER_SZDD_COMPRESSOR_H_
