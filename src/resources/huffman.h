// The Huffman container of compressed pictures and scripts: a 4-byte
// decompressed length, then the code tree and the codes.
//
// Bits are read most significant first. The tree is stored in pre-order: bit 1
// is an inner node followed by its 0-branch and 1-branch subtrees, bit 0 a
// leaf followed by its 8-bit value. At most 255 inner nodes exist; a further
// inner-node bit stands for a leaf of value 0 with no subtrees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tul {

// The largest decompressed length accepted: the size of the loaders' work buffer.
constexpr size_t kHuffmanMaxOutput = 235931648;
constexpr int kHuffmanMaxInnerNodes = 255;

// Expands a compressed block; nothing when the block is malformed (cut short,
// or stating a length above `max_output`).
std::optional<std::vector<uint8_t>> HuffmanDecode(const uint8_t* data, size_t size);
std::optional<std::vector<uint8_t>> HuffmanDecode(const uint8_t* data, size_t size,
                                                  size_t max_output);

// Compresses bytes into the container HuffmanDecode reads.
std::vector<uint8_t> HuffmanEncode(const uint8_t* data, size_t size);

}  // namespace tul
