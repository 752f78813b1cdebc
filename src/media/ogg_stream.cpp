/*
 * Opens an Ogg Vorbis stream from a loose file or an archive entry and decodes it to 16-bit PCM in
 * a single buffer. Open checks the size and the last page before the Vorbis library sees the
 * stream, and rejects formats the mixer cannot convert. For an archive entry the library fetches
 * its data through the static callbacks, which share the cursor in source_. Read and SeekFrame
 * keep frame_position_ in step with the decoder, and Read relies on it to stop at the loop end.
 */
#include "media/ogg_stream.h"

#include <ogg/ogg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/file_bytes.h"
#include "resources/archive.h"

namespace tul {
namespace {

constexpr Caption kCaptionError = Caption::kLoadFailure;  // "エラー"

// Header (27), segment table (255) and 255 segments of 255 bytes.
constexpr size_t kMaxOggPageBytes = 27 + 255 + 255 * 255;

}  // namespace

bool EndsWithOggPage(const uint8_t* tail, size_t size) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(size));
  bool ends = false;
  if (buffer) {
    std::memcpy(buffer, tail, size);
    ogg_sync_wrote(&sync, static_cast<long>(size));
    size_t position = 0;
    ogg_page page;
    // Skips bytes up to each candidate page, checks its length and checksum.
    for (long step; (step = ogg_sync_pageseek(&sync, &page)) != 0;) {
      // A positive step is the length of a whole page, a negative one the count of skipped bytes,
      // and 0 ends the scan for lack of data. Their sum reaches size on a positive step only if a
      // page ends on the very last byte: 100 stray bytes and a 4000-byte page give 4100 of 4100.
      position += static_cast<size_t>(step < 0 ? -step : step);
      if (step > 0 && position == size) ends = true;
    }
  }
  ogg_sync_clear(&sync);
  return ends;
}

bool COggStream::StreamLooksWhole() {
  uint64_t size;
  if (archive_) {
    size = source_.size;
  } else {
    struct stat st;
    if (::fstat(::fileno(loose_), &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
  }
  if (size > kMaxOggStreamBytes) return false;
  // A 1,000-byte stream is read whole from offset 0; a larger one gives its last 65,307 bytes.
  std::vector<uint8_t> tail(static_cast<size_t>(std::min<uint64_t>(size, kMaxOggPageBytes)));
  uint64_t at = size - tail.size();
  int64_t got = archive_ ? archive_->ReadAt(source_.entry, at, tail.data(), tail.size())
                         : ::pread(::fileno(loose_), tail.data(), tail.size(), static_cast<off_t>(at));
  // A short or failed read counts as a damaged stream.
  return got == static_cast<int64_t>(tail.size()) && EndsWithOggPage(tail.data(), tail.size());
}

COggStream::COggStream(SoundReport report) : report_(std::move(report)), pcm_(kPcmBufferBytes, 0) {}

COggStream::~COggStream() {
  if (open_) ov_clear(&decoder_);
  // Open clears loose_ once the decoder owns the file, so it is not closed twice here.
  if (loose_) std::fclose(loose_);
}

int COggStream::Open(std::string_view name) {
  CLock guard(lock_);
  if (open_) return -1;
  int result;
  if (archive_) {
    int entry = archive_->Find(name);
    if (entry < 0 || archive_->EntryPosition(entry) < 0) return -1;
    source_ = ArchiveSource{archive_, entry, 0, archive_->Entry(entry).size};
    ov_callbacks callbacks{&COggStream::ReadSource, &COggStream::SeekSource, &COggStream::CloseSource,
                           &COggStream::TellSource};
    // OV_EBADLINK stands in for a failed check, so that it takes the same error path as a failed
    // open.
    result = StreamLooksWhole() ? ov_open_callbacks(this, &decoder_, nullptr, 0, callbacks) : OV_EBADLINK;
  } else {
    loose_ = platform::OpenRegularFileStream(std::string(name));
    if (!loose_) return -1;
    result = StreamLooksWhole() ? ov_open(loose_, &decoder_, nullptr, 0) : OV_EBADLINK;
    if (result == 0) {
      loose_ = nullptr;  // the decoder owns the file from here and closes it in ov_clear
    } else {
      // The decoder takes no ownership when ov_open fails or is not called, so the file is closed
      // here.
      std::fclose(loose_);
      loose_ = nullptr;
    }
  }
  if (result != 0) {
    report_(kCaptionError, "PCMデータのオープンに失敗しました。");
    archive_ = nullptr;
    return -1;
  }
  open_ = true;
  if (!ov_seekable(&decoder_)) {
    if (archive_) {
      ov_clear(&decoder_);
    } else {
      report_(kCaptionError, "seekableではありませんでした。");
    }
  }
  vorbis_info* info = ov_info(&decoder_, -1);
  PcmFormat format;
  if (info) format = PcmFormat{static_cast<int>(info->rate), info->channels, 16};
  // One second must fit the PCM buffer; the mixer converts the rest.
  if (!info || !IsPlayableFormat(format)) {
    report_(kCaptionError, "PCM情報が取得できませんでした。");
    // Close takes lock_ again while Open holds it, so the lock must let the same thread enter
    // twice.
    Close();
    return -1;
  }
  format_ = format;
  frame_position_ = 0;
  return 0;
}

int COggStream::Close() {
  CLock guard(lock_);
  int ok = 1;
  if (open_ && ov_clear(&decoder_) != 0) {
    report_(kCaptionError, "PCMデータのクローズに失敗しました。");
    ok = 0;
  }
  open_ = false;
  archive_ = nullptr;
  source_ = ArchiveSource{};
  std::fill(pcm_.begin(), pcm_.end(), uint8_t{0});
  return ok;
}

size_t COggStream::Read(size_t filled, bool stop_at_loop_end, uint32_t loop_end) {
  CLock guard(lock_);
  if (!open_) return filled;
  const size_t align = static_cast<size_t>(format_.BlockAlign());
  size_t block = static_cast<size_t>(format_.BytesPerSecond());
  // At 22050 Hz stereo a second is 88200 bytes, or 22050 frames of 4 bytes. From frame 40000 with
  // loop_end 50000 it would overrun, so the block becomes 10000 * 4 = 40000 bytes. A position
  // already past loop_end is not limited.
  if (stop_at_loop_end && frame_position_ <= loop_end &&
      frame_position_ + block / align > loop_end) {
    block = size_t{loop_end - frame_position_} * align;
  }
  block = std::min(block, pcm_.size());
  while (filled < block) {
    int section = 0;
    // One call may return far less than asked, hence the loop. The arguments 0, 2, 1 request
    // little-endian, 16-bit, signed samples.
    long got = ov_read(&decoder_, reinterpret_cast<char*>(pcm_.data() + filled),
                       static_cast<int>(block - filled), 0, 2, 1, &section);
    // End of data (0) and decoder errors (negative) both stop the loop, leaving the buffer short
    // of the block.
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
    frame_position_ += static_cast<uint32_t>(static_cast<size_t>(got) / align);
  }
  return filled;
}

int COggStream::SeekFrame(uint32_t frame) {
  CLock guard(lock_);
  if (!open_ || ov_pcm_seek(&decoder_, frame) != 0) {
    report_(kCaptionError, "oggデータのシークに失敗しました。");
    return 0;
  }
  frame_position_ = frame;
  return 1;
}

size_t COggStream::ReadSource(void* dest, size_t size, size_t count, void* self) {
  ArchiveSource& s = static_cast<COggStream*>(self)->source_;
  if (size == 0 || s.position >= s.size) return 0;
  // Only whole items are read: with 10 bytes left and a size of 4, at most 2 items. The test above
  // also keeps this division from dividing by zero.
  size_t n = std::min<size_t>(count, (s.size - s.position) / size);
  int64_t got = s.archive->ReadAt(s.entry, s.position, dest, n * size);
  if (got <= 0) return 0;
  s.position += static_cast<uint32_t>(got);
  return static_cast<size_t>(got) / size;
}

int COggStream::SeekSource(void* self, ogg_int64_t offset, int origin) {
  ArchiveSource& s = static_cast<COggStream*>(self)->source_;
  int64_t base;
  switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = s.position; break;
    case SEEK_END: base = s.size; break;
    default: return -1;
  }
  int64_t target = base + offset;
  // A target equal to the size is valid, because the decoder seeks to the end to learn the
  // stream's length.
  if (target < 0 || target > int64_t{s.size}) return -1;
  s.position = static_cast<uint32_t>(target);
  return 0;
}

int COggStream::CloseSource(void*) { return 0; }  // the archive keeps its file

long COggStream::TellSource(void* self) { return static_cast<long>(static_cast<COggStream*>(self)->source_.position); }

}  // namespace tul
