#include "resources/huffman.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tul {
namespace {

// Builds a container from a length and a string of '0'/'1' bits.
std::vector<uint8_t> Container(uint32_t length, const std::string& bits) {
  std::vector<uint8_t> out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
  uint8_t acc = 0;
  int fill = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    acc = static_cast<uint8_t>((acc << 1) | (c == '1'));
    if (++fill == 8) {
      out.push_back(acc);
      acc = 0;
      fill = 0;
    }
  }
  if (fill) out.push_back(static_cast<uint8_t>(acc << (8 - fill)));
  return out;
}

std::string Byte(int v) {
  std::string s;
  for (int i = 7; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
  return s;
}

// A leaf of the tree: bit 0, then its byte. (Built by appending: g++ 12 at -O3
// warns falsely about "literal" + string.)
std::string Leaf(int v) {
  std::string s = "0";
  s += Byte(v);
  return s;
}

// The tree of 'a', 'b', 'c': inner, leaf a, inner, leaf b, leaf c.
std::string TreeAbc() {
  std::string s = "1";
  s += Leaf('a');
  s += "1";
  s += Leaf('b');
  s += Leaf('c');
  return s;
}

TEST(Huffman, SingleLeafRepeatsItsByteWithoutConsumingBits) {
  auto file = Container(3, Leaf(0x41));
  auto out = HuffmanDecode(file.data(), file.size());
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, (std::vector<uint8_t>{0x41, 0x41, 0x41}));
}

TEST(Huffman, HandWrittenTreeDecodes) {
  // Root: 0 -> 'a', 1 -> inner (0 -> 'b', 1 -> 'c'). Codes: a=0, b=10, c=11.
  std::string tree = TreeAbc();
  auto file = Container(5, tree + "0" "10" "11" "0" "11");
  auto out = HuffmanDecode(file.data(), file.size());
  ASSERT_TRUE(out);
  EXPECT_EQ(std::string(out->begin(), out->end()), "abcac");
}

TEST(Huffman, InnerNodesBeyond255DecodeAsZero) {
  // A chain of 255 inner nodes along their 0-branches; the 256th inner-node bit
  // is a leaf of 0 with no subtrees; every 1-branch is the leaf 0x77.
  std::string tree(255, '1');
  tree += "1";  // surplus
  for (int i = 0; i < 255; ++i) tree += Leaf(0x77);
  std::string codes = std::string(255, '0') + "1" + std::string(254, '0') + "1";
  auto file = Container(3, tree + codes);
  auto out = HuffmanDecode(file.data(), file.size());
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, (std::vector<uint8_t>{0x00, 0x77, 0x77}));
}

TEST(Huffman, MalformedBlocksAreRefused) {
  std::string abc = TreeAbc();
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases = {
      {"shorter than the length field", {1, 0, 0}},
      {"tree cut short", Container(2, TreeAbc().substr(0, 10) + "0")},
      // 16 code bits and 3 padding bits give 11 bytes, not 12.
      {"codes cut short", Container(12, abc + "1111111111111111")},
      {"length above the work buffer", Container(0xFFFFFFFFu, Leaf(1))},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(HuffmanDecode(c.file.data(), c.file.size())) << c.what;
  }
  auto limited = Container(100, Leaf(1));
  EXPECT_FALSE(HuffmanDecode(limited.data(), limited.size(), 99));
  EXPECT_TRUE(HuffmanDecode(limited.data(), limited.size(), 100));
}

TEST(Huffman, ZeroLengthYieldsNothing) {
  auto file = Container(0, "");
  auto out = HuffmanDecode(file.data(), file.size());
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->empty());
}

TEST(Huffman, EncoderRoundTrips) {
  std::mt19937 rng(7);
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  inputs.push_back({0x5A});
  inputs.push_back(std::vector<uint8_t>(1000, 0xEE));
  std::vector<uint8_t> all;
  for (int r = 0; r < 3; ++r)
    for (int v = 0; v < 256; ++v) all.push_back(static_cast<uint8_t>(v));
  inputs.push_back(all);
  std::vector<uint8_t> random(100000);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  inputs.push_back(random);
  // Skewed (geometric) frequencies give codes far longer than the lookup table.
  std::vector<uint8_t> skewed;
  for (int v = 0; v < 40; ++v) skewed.insert(skewed.end(), size_t{1} << (v < 20 ? v : 20 - (v - 20) / 2), static_cast<uint8_t>(v));
  std::shuffle(skewed.begin(), skewed.end(), rng);
  inputs.push_back(skewed);

  for (const auto& in : inputs) {
    auto packed = HuffmanEncode(in.data(), in.size());
    auto out = HuffmanDecode(packed.data(), packed.size());
    ASSERT_TRUE(out) << "size " << in.size();
    EXPECT_EQ(*out, in) << "size " << in.size();
  }
}

TEST(Huffman, EncoderCompressesSkewedData) {
  std::vector<uint8_t> text;
  for (int i = 0; i < 10000; ++i) text.push_back(static_cast<uint8_t>("aaaabbc"[i % 7]));
  auto packed = HuffmanEncode(text.data(), text.size());
  EXPECT_LT(packed.size(), text.size() / 4);
}

}  // namespace
}  // namespace tul
