#include "resources/huffman.h"

#include <array>
#include <cstring>
#include <limits>
#include <queue>

#include "base/little_endian.h"

namespace tul {
namespace {

constexpr int kFirstInner = 256;
constexpr int kTableBits = 11;

// Most-significant-first reader over a byte block; bits past the end read as 0
// and are counted, so a caller can tell that the block was cut short.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), bits_(size * 8) {}

  // The next 64 bits at the read position, the first in the top bit; at least
  // 57 of them are real when the block is long enough.
  uint64_t Peek() const {
    const size_t byte = pos_ >> 3;
    const size_t total = bits_ >> 3;
    uint64_t v = 0;
    if (byte + 8 <= total) {
      std::memcpy(&v, data_ + byte, 8);
      v = __builtin_bswap64(v);
    } else {
      for (size_t i = 0; i < 8; ++i) v = (v << 8) | (byte + i < total ? data_[byte + i] : 0u);
    }
    return v << (pos_ & 7);
  }
  int Bit() {
    int b = static_cast<int>(Peek() >> 63);
    ++pos_;
    return b;
  }
  int Bits(int n) {
    int v = static_cast<int>(Peek() >> (64 - n));
    pos_ += static_cast<size_t>(n);
    return v;
  }
  bool Overrun() const { return pos_ > bits_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return pos_ >= bits_ ? 0 : bits_ - pos_; }

 private:
  const uint8_t* data_;
  size_t bits_;
  size_t pos_ = 0;
};

// The code reader of the decoding loop: a 64-bit buffer whose top `count`
// bits are the next real bits of the block.
struct CodeReader {
  CodeReader(const uint8_t* data, size_t size, size_t bit_pos)
      : next(data + bit_pos / 8), end(data + size) {
    // Start on a byte boundary, keeping the bits of a partly used byte.
    if (bit_pos % 8 != 0 && next < end) {
      buffer = static_cast<uint64_t>(static_cast<uint8_t>(*next++ << (bit_pos % 8))) << 56;
      count = 8 - static_cast<int>(bit_pos % 8);
    }
  }
  void Refill() {
    if (end - next >= 8) {
      uint64_t v;
      std::memcpy(&v, next, 8);
      buffer |= __builtin_bswap64(v) >> count;
      next += (63 - count) >> 3;
      count |= 56;
      return;
    }
    while (count <= 56 && next < end) {
      buffer |= static_cast<uint64_t>(*next++) << (56 - count);
      count += 8;
    }
  }
  void Drop(int bits) {
    buffer <<= bits;
    count -= bits;
  }
  // The next bit, or -1 when the block is exhausted.
  int Bit() {
    if (count == 0) Refill();
    if (count == 0) return -1;
    int bit = static_cast<int>(buffer >> 63);
    Drop(1);
    return bit;
  }

  const uint8_t* next;
  const uint8_t* end;
  uint64_t buffer = 0;
  int count = 0;
};

struct Tree {
  // child[n - 256][bit] of inner node n: a byte value (< 256) or an inner node.
  std::array<std::array<uint16_t, 2>, kHuffmanMaxInnerNodes> child{};
  int inner = 0;
  uint16_t root = 0;
};

// Reads one subtree in pre-order. Depth is bounded by the inner-node limit.
uint16_t ReadNode(BitReader& in, Tree& tree) {
  if (in.Bit() == 0) return static_cast<uint16_t>(in.Bits(8));
  if (tree.inner == kHuffmanMaxInnerNodes) return 0;  // surplus inner node: a leaf of 0
  int index = tree.inner++;
  uint16_t zero = ReadNode(in, tree);
  uint16_t one = ReadNode(in, tree);
  tree.child[static_cast<size_t>(index)] = {zero, one};
  return static_cast<uint16_t>(kFirstInner + index);
}

struct TableEntry {
  uint16_t node;  // byte value when `leaf`, else the inner node reached
  uint8_t bits;   // bits consumed
  uint8_t leaf;
};

// For every kTableBits-bit prefix: the leaf it reaches, or the node where it stops.
std::vector<TableEntry> BuildTable(const Tree& tree) {
  std::vector<TableEntry> table(size_t{1} << kTableBits);
  for (size_t prefix = 0; prefix < table.size(); ++prefix) {
    uint16_t node = tree.root;
    int used = 0;
    while (node >= kFirstInner && used < kTableBits) {
      int bit = static_cast<int>((prefix >> (kTableBits - 1 - used)) & 1);
      node = tree.child[static_cast<size_t>(node - kFirstInner)][static_cast<size_t>(bit)];
      ++used;
    }
    table[prefix] = {node, static_cast<uint8_t>(used), static_cast<uint8_t>(node < kFirstInner)};
  }
  return table;
}

}  // namespace

std::optional<std::vector<uint8_t>> HuffmanDecode(const uint8_t* data, size_t size) {
  return HuffmanDecode(data, size, kHuffmanMaxOutput);
}

std::optional<std::vector<uint8_t>> HuffmanDecode(const uint8_t* data, size_t size,
                                                  size_t max_output) {
  if (data == nullptr || size < 4) return std::nullopt;
  size_t length = ReadU32(data);
  if (length == 0) return std::vector<uint8_t>{};
  if (length > max_output) return std::nullopt;

  BitReader in(data + 4, size - 4);
  Tree tree;
  tree.root = ReadNode(in, tree);
  if (in.Overrun()) return std::nullopt;
  if (tree.root < kFirstInner) return std::vector<uint8_t>(length, static_cast<uint8_t>(tree.root));
  // Every byte takes at least one bit: a longer stated length is a lie.
  if (length > in.Remaining()) return std::nullopt;

  std::vector<TableEntry> table = BuildTable(tree);
  std::vector<uint8_t> out(length);
  CodeReader codes(data + 4, size - 4, in.Position());
  size_t n = 0;
  while (n < length) {
    codes.Refill();
    // A full buffer holds five table-length codes: take them without counting.
    if (codes.count >= 5 * kTableBits && length - n >= 5) {
      int taken = 0;
      for (; taken < 5; ++taken) {
        const TableEntry& e = table[codes.buffer >> (64 - kTableBits)];
        if (!e.leaf) break;
        out[n++] = static_cast<uint8_t>(e.node);
        codes.Drop(e.bits);
      }
      if (taken == 5) continue;
    }
    if (codes.count >= kTableBits) {
      // Short codes straight from the table while enough real bits are buffered.
      const TableEntry* e;
      do {
        e = &table[codes.buffer >> (64 - kTableBits)];
        if (!e->leaf) break;
        out[n++] = static_cast<uint8_t>(e->node);
        codes.Drop(e->bits);
      } while (codes.count >= kTableBits && n < length);
      if (n == length || e->leaf) continue;
      // A code longer than the table: finish it bit by bit.
      codes.Drop(e->bits);
      uint16_t node = e->node;
      while (node >= kFirstInner) {
        int bit = codes.Bit();
        if (bit < 0) return std::nullopt;
        node = tree.child[static_cast<size_t>(node - kFirstInner)][static_cast<size_t>(bit)];
      }
      out[n++] = static_cast<uint8_t>(node);
    } else {
      // The last few bits of the block.
      uint16_t node = tree.root;
      while (node >= kFirstInner) {
        int bit = codes.Bit();
        if (bit < 0) return std::nullopt;
        node = tree.child[static_cast<size_t>(node - kFirstInner)][static_cast<size_t>(bit)];
      }
      out[n++] = static_cast<uint8_t>(node);
    }
  }
  return out;
}

namespace {

// Appends bits most significant first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      acc_ = static_cast<uint8_t>((acc_ << 1) | ((value >> i) & 1));
      if (++fill_ == 8) {
        out_.push_back(acc_);
        acc_ = 0;
        fill_ = 0;
      }
    }
  }
  void Flush() {
    if (fill_ > 0) out_.push_back(static_cast<uint8_t>(acc_ << (8 - fill_)));
    acc_ = 0;
    fill_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint8_t acc_ = 0;
  int fill_ = 0;
};

struct BuildNode {
  int child[2] = {-1, -1};
  int value = 0;  // leaves only
};

struct Code {
  uint64_t bits = 0;
  int length = 0;
};

void WriteTree(const std::vector<BuildNode>& nodes, int index, uint64_t prefix, int depth,
               BitWriter& out, std::array<Code, 256>& codes) {
  const BuildNode& node = nodes[static_cast<size_t>(index)];
  if (node.child[0] < 0) {
    out.Put(0, 1);
    out.Put(static_cast<uint64_t>(node.value), 8);
    codes[static_cast<size_t>(node.value)] = {prefix, depth};
    return;
  }
  out.Put(1, 1);
  WriteTree(nodes, node.child[0], prefix << 1, depth + 1, out, codes);
  WriteTree(nodes, node.child[1], (prefix << 1) | 1, depth + 1, out, codes);
}

}  // namespace

std::vector<uint8_t> HuffmanEncode(const uint8_t* data, size_t size) {
  // The length field is 32 bits wide.
  if (size > std::numeric_limits<uint32_t>::max()) return {};
  std::array<uint64_t, 256> freq{};
  for (size_t i = 0; i < size; ++i) ++freq[data[i]];

  // A tree over n distinct bytes has n - 1 <= 255 inner nodes. Ties are broken
  // by creation order so that the output does not depend on the queue.
  std::vector<BuildNode> nodes;
  using Item = std::pair<uint64_t, int>;  // weight, node index
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (int v = 0; v < 256; ++v) {
    if (freq[static_cast<size_t>(v)] == 0) continue;
    BuildNode leaf;
    leaf.value = v;
    nodes.push_back(leaf);
    queue.push({freq[static_cast<size_t>(v)], static_cast<int>(nodes.size()) - 1});
  }
  if (nodes.empty()) nodes.push_back(BuildNode{});  // empty input: a lone leaf of 0
  while (queue.size() > 1) {
    Item a = queue.top();
    queue.pop();
    Item b = queue.top();
    queue.pop();
    BuildNode inner;
    inner.child[0] = a.second;
    inner.child[1] = b.second;
    nodes.push_back(inner);
    queue.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
  }
  int root = static_cast<int>(nodes.size()) - 1;

  std::vector<uint8_t> out;
  out.reserve(size / 2 + 64);
  uint32_t length = static_cast<uint32_t>(size);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
  BitWriter bits(out);
  std::array<Code, 256> codes{};
  WriteTree(nodes, root, 0, 0, bits, codes);
  if (nodes[static_cast<size_t>(root)].child[0] >= 0) {
    for (size_t i = 0; i < size; ++i) {
      const Code& c = codes[data[i]];
      bits.Put(c.bits, c.length);
    }
  }
  bits.Flush();
  return out;
}

}  // namespace tul
