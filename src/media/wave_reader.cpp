/*
 * Reads a RIFF WAVE stream in two stages: `Open` checks the header and takes in the format, then
 * `StartData` finds the samples and sets the count that `Read` runs down. Header and chunk reads
 * go through `ReadAt`, which keeps them inside `end_`; sample reads are bounded by `data_left_`
 * instead. Both move the same file position, so `StartData` has to come before the first `Read`.
 */
#include "media/wave_reader.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "platform/file_bytes.h"

namespace tul {
namespace {

constexpr uint64_t kRiffBody = 8;  // "WAVE" form type, then the chunks
constexpr uint64_t kFirstChunk = 12;

}  // namespace

// `Pcm()` does not carry the file's own block size, so that is compared here with the one derived
// from the format.
bool WaveFormat::Playable() const {
  return format_tag == 1 && IsPlayableFormat(Pcm()) && block_align == Pcm().BlockAlign();
}

bool CWaveReader::Open(const std::filesystem::path& path) {
  Close();
  std::FILE* f = platform::OpenRegularFileStream(path);
  return f && Open(f);
}

// The stream belongs to the reader even when this fails: the error paths below close it.
bool CWaveReader::Open(std::FILE* file) {
  Close();
  file_ = file;
  if (!file_) return false;
  if (std::fseek(file_, 0, SEEK_END) != 0) return Close(), false;
  long size = std::ftell(file_);
  if (size < 0) return Close(), false;
  // The file size serves as the limit until the RIFF size is known, since `ReadAt` needs one for
  // the header itself.
  end_ = static_cast<uint64_t>(size);

  uint8_t head[12];
  if (!ReadAt(0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    return Close(), false;
  }
  // The RIFF size counts from offset 8. In a 60-byte file a size of 36 ends the body at 44, and a
  // size of 100 is cut to 60.
  end_ = std::min<uint64_t>(end_, kRiffBody + ReadU32(head + 4));

  uint64_t body = 0;
  uint32_t fmt_size = 0;
  uint8_t fmt[18];
  if (!FindChunk("fmt ", kFirstChunk, body, fmt_size) || fmt_size < 16 || !ReadAt(body, fmt, 16)) {
    return Close(), false;
  }
  // Starts afresh so that no `extra` bytes of an earlier file remain.
  format_ = WaveFormat{};
  format_.format_tag = ReadU16(fmt);
  format_.channels = ReadU16(fmt + 2);
  format_.rate = ReadU32(fmt + 4);
  format_.bytes_per_second = ReadU32(fmt + 8);
  format_.block_align = ReadU16(fmt + 12);
  format_.bits = ReadU16(fmt + 14);
  if (format_.format_tag != 1 && fmt_size >= 18) {
    // The extra bytes are bounded by the chunk that claims them.
    if (!ReadAt(body + 16, fmt + 16, 2)) return Close(), false;
    // 18 is the 16-byte record plus this 2-byte count. A 20-byte chunk that claims 22 extra bytes
    // gives 2.
    uint16_t extra = std::min<uint32_t>(ReadU16(fmt + 16), fmt_size - 18);
    format_.extra.resize(extra);
    if (extra > 0 && !ReadAt(body + 18, format_.extra.data(), extra)) return Close(), false;
  }
  return true;
}

bool CWaveReader::StartData() {
  if (!file_) return false;
  uint64_t body = 0;
  uint32_t size = 0;
  // The search starts again at the first chunk, so the data may stand before the format, and a
  // second call rewinds to the first sample.
  if (!FindChunk("data", kFirstChunk, body, size)) return false;
  if (std::fseek(file_, static_cast<long>(body), SEEK_SET) != 0) return false;
  // `FindChunk` returns only bodies that start at or before `end_`, so the subtraction cannot
  // wrap.
  data_left_ = std::min<uint64_t>(size, end_ - body);
  return true;
}

size_t CWaveReader::Read(uint8_t* dest, size_t size) {
  if (!file_) return 0;
  size_t want = static_cast<size_t>(std::min<uint64_t>(size, data_left_));
  size_t got = want ? std::fread(dest, 1, want, file_) : 0;
  data_left_ -= got;
  if (got < want) data_left_ = 0;  // a file shorter than its chunk ends here
  return got;
}

// May be called repeatedly. The format is kept, so `Format()` still describes the last file after
// closing.
void CWaveReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  data_left_ = 0;
}

// `size` is overwritten with each chunk passed, so it means something only when the result is
// true.
bool CWaveReader::FindChunk(const char id[4], uint64_t from, uint64_t& body, uint32_t& size) {
  uint64_t pos = from;
  uint8_t head[8];
  while (pos + 8 <= end_) {
    if (!ReadAt(pos, head, 8)) return false;
    size = ReadU32(head + 4);
    if (std::memcmp(head, id, 4) == 0) {
      body = pos + 8;
      return true;
    }
    // Computed in 64 bits, so a huge size runs past `end_` instead of wrapping. A chunk at 12 with
    // size 5 puts the next at 26.
    pos += 8 + uint64_t{size} + (size & 1);  // chunks are padded to even sizes
  }
  return false;
}

bool CWaveReader::ReadAt(uint64_t pos, void* dest, size_t count) {
  if (pos + count > end_) return false;
  if (std::fseek(file_, static_cast<long>(pos), SEEK_SET) != 0) return false;
  return std::fread(dest, 1, count, file_) == count;
}

}  // namespace tul
