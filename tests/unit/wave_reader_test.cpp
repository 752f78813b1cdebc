/*
 * Builds RIFF files in memory byte by byte, writes them to a temporary directory and checks what
 * CWaveReader makes of them. The helpers nest: Le encodes the numbers, Fmt joins them into a
 * format chunk body, and Riff wraps the bodies into a file. The fixture's Open stores the bytes
 * and opens them, after which StartData must succeed before data is read. A separate table test
 * sets the WaveFormat fields directly and checks Playable without a file.
 */
#include "media/wave_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "media/sound_writer.h"
#include "test_support.h"

namespace tul {
namespace {

// Lowest byte first, as RIFF stores its numbers: Le(5000, 2) gives 0x88, 0x13. At most 4 bytes may
// be asked for, since a 32-bit value cannot be shifted by 32.
std::vector<uint8_t> Le(uint32_t v, int bytes) {
  std::vector<uint8_t> out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

// A RIFF file of the given chunks (id and body); the RIFF size is computed.
std::vector<uint8_t> Riff(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks,
                          const char* form = "WAVE") {
  std::vector<uint8_t> body(form, form + 4);
  for (const auto& [id, bytes] : chunks) {
    body.insert(body.end(), id.begin(), id.end());
    auto size = Le(static_cast<uint32_t>(bytes.size()), 4);
    body.insert(body.end(), size.begin(), size.end());
    body.insert(body.end(), bytes.begin(), bytes.end());
    // Chunks start on even offsets. The pad byte is left out of the chunk's own size but counts in
    // the RIFF size, which is taken from the finished body.
    if (bytes.size() & 1) body.push_back(0);
  }
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  auto size = Le(static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), size.begin(), size.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Gives the 16 bytes of a plain format chunk, with byte rate and block alignment derived from the
// rest: 2 channels of 16 bits at 22050 give 88200 and 4.
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> f;
  for (auto [v, n] : {std::pair<uint32_t, int>{tag, 2}, {channels, 2}, {rate, 4},
                      {rate * channels * bits / 8, 4}, {static_cast<uint32_t>(channels * bits / 8), 2}, {bits, 2}}) {
    auto b = Le(v, n);
    f.insert(f.end(), b.begin(), b.end());
  }
  return f;
}

class WaveReaderTest : public ::testing::Test {
 protected:
  bool Open(const std::vector<uint8_t>& bytes) {
    test::WriteFile(dir.path() / "w.wav", bytes);
    return reader.Open(dir.path() / "w.wav");
  }
  // Declared before the reader, so the reader is destroyed first, while the directory object still
  // exists.
  test::TempDir dir;
  CWaveReader reader;
};

TEST_F(WaveReaderTest, ReadsFormatAndDataAcrossOtherChunks) {
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The 3-byte and 1-byte chunks are both padded, so a reader that skips only the stated sizes
  // would miss the next chunk header.
  ASSERT_TRUE(Open(Riff({{"LIST", {'x', 'y', 'z'}}, {"fmt ", Fmt(1, 1, 8000, 16)}, {"junk", {0}}, {"data", data}})));
  EXPECT_TRUE(reader.Format().Playable());
  EXPECT_EQ(reader.Format().Pcm(), (PcmFormat{8000, 1, 16}));
  ASSERT_TRUE(reader.StartData());
  uint8_t out[16] = {};
  EXPECT_EQ(reader.Read(out, 4), 4u);
  // Only 6 of the 10 bytes remain, so the read comes back short; the one after it gives 0.
  EXPECT_EQ(reader.Read(out + 4, 16), 6u);
  EXPECT_EQ(std::memcmp(out, data.data(), data.size()), 0);
  EXPECT_EQ(reader.Read(out, 16), 0u);
  ASSERT_TRUE(reader.StartData()) << "the data can be read again from its start";
  EXPECT_EQ(reader.DataLeft(), data.size());
}

TEST_F(WaveReaderTest, RefusesWhatIsNotAWaveFile) {
  auto short_fmt = Fmt(1, 2, 22050, 16);
  // Two bytes short of the 16 that Fmt writes, which cuts off the bits field.
  short_fmt.resize(14);
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'R', 'I', 'F', 'F'},
      Riff({{"fmt ", Fmt(1, 2, 22050, 16)}}, "AVI "),
      Riff({{"data", {0, 0}}}),
      Riff({{"fmt ", short_fmt}}),
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_FALSE(Open(bad[i])) << i;
    EXPECT_FALSE(reader.IsOpen());
  }
  ASSERT_TRUE(Open(Riff({{"fmt ", Fmt(1, 2, 22050, 16)}})));
  EXPECT_FALSE(reader.StartData()) << "no data chunk";
}

TEST_F(WaveReaderTest, SizesFromTheFileAreBounded) {
  // The data chunk claims more than the file holds.
  auto bytes = Riff({{"fmt ", Fmt(1, 2, 22050, 16)}, {"data", {1, 2, 3, 4}}});
  // The last 4 bytes are the data and the 4 before them its size, so these two writes turn the
  // size from 4 into 65535.
  bytes[bytes.size() - 8] = 0xFF;
  bytes[bytes.size() - 7] = 0xFF;
  ASSERT_TRUE(Open(bytes));
  ASSERT_TRUE(reader.StartData());
  EXPECT_EQ(reader.DataLeft(), 4u);

  // Extra format bytes are bounded by the format chunk.
  auto fmt = Fmt(0x11, 1, 22050, 4);
  // The count of extra bytes says 5000, yet only two bytes follow it inside the chunk.
  auto extra = Le(5000, 2);
  fmt.insert(fmt.end(), extra.begin(), extra.end());
  fmt.insert(fmt.end(), {9, 9});
  ASSERT_TRUE(Open(Riff({{"fmt ", fmt}, {"data", {0}}})));
  EXPECT_EQ(reader.Format().extra, (std::vector<uint8_t>{9, 9}));
  EXPECT_FALSE(reader.Format().Playable());
}

TEST(WaveFormatTest, PlayableFormats) {
  struct Case {
    uint16_t tag, channels;
    uint32_t rate;
    uint16_t bits, align;
    bool playable;
  };
  // Each refused row departs from a playable one in a single respect: channel count, bits, tag,
  // rate, or a block alignment of 3 where 2 channels of 16 bits need 4.
  const Case cases[] = {
      {1, 2, 22050, 16, 4, true}, {1, 1, 44100, 8, 1, true},  {1, 2, 96000, 16, 4, true},
      {1, 6, 48000, 16, 12, false}, {1, 2, 44100, 24, 6, false}, {3, 2, 44100, 16, 4, false},
      {1, 2, 192000, 16, 4, false}, {1, 2, 44100, 16, 3, false}, {1, 0, 44100, 16, 0, false},
  };
  for (const Case& c : cases) {
    WaveFormat f;
    f.format_tag = c.tag;
    f.channels = c.channels;
    f.rate = c.rate;
    f.bits = c.bits;
    f.block_align = c.align;
    EXPECT_EQ(f.Playable(), c.playable) << c.channels << "ch " << c.rate << " " << c.bits;
  }
}

}  // namespace
}  // namespace tul
