// The Huffman container of compressed pictures and scripts: a 4-byte
// decompressed length, then the code tree and the codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tul {

// Expands a compressed block; nothing when the block is malformed.
std::optional<std::vector<uint8_t>> HuffmanDecode(const uint8_t* data, size_t size);

// Compresses bytes into the container HuffmanDecode reads.
std::vector<uint8_t> HuffmanEncode(const uint8_t* data, size_t size);

}  // namespace tul
