// The movie decoder over generated clips: frames in order with their times and
// pictures, sound at the mixer's rate, seeking, and each kind of bad input.
#include "platform/movie_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "movie_fixture.h"
#include "platform/png_writer.h"
#include "test_support.h"

namespace tul::platform {
namespace {

using test::ClipLevel;
using test::ClipSpec;
using test::FrameOfLevel;

// Unpacks the frame for the fixture's function, which averages the 16 x 16 square in the middle,
// so the picture must be at least that large.
int CentreLevel(const MovieFrame& f, int width, int height) { return test::CentreLevel(f.bgra, width, height); }

class MovieDecoderTest : public ::testing::Test {
 protected:
  // Writes a clip into the test's directory and returns its path. A failed write is reported with
  // EXPECT, since ASSERT cannot be used in a function that returns a value; the test then goes on
  // with the path.
  std::filesystem::path Clip(const std::string& name, const ClipSpec& spec = {}) {
    auto path = dir.path() / name;
    EXPECT_TRUE(test::WriteClip(path, spec));
    return path;
  }
  test::TempDir dir;
};

// In a program stream and in an AVI file, which keeps no presentation times.
TEST_F(MovieDecoderTest, DecodesEveryFrameInOrderWithItsTimeAndTheToneAtTheMixerRate) {
  for (const bool avi : {false, true}) {
    SCOPED_TRACE(avi ? "avi" : "mpg");
    ClipSpec clip;
    clip.avi = avi;
    MovieDecoder d;
    // The clip's sound is recorded at 44100 Hz, so asking for 48000 makes the decoder resample it.
    ASSERT_EQ(d.Open(Clip(avi ? "clip.avi" : "clip.mpg", clip), 48000), MovieOpenResult::kOk);
    EXPECT_EQ(d.Width(), 64);
    EXPECT_EQ(d.Height(), 48);
    EXPECT_EQ(d.FrameDurationUs(), 40000);
    // 25 frames of 40 ms make 1000 ms; the tolerance is two frames.
    EXPECT_NEAR(static_cast<double>(d.DurationMs()), 1000, 80);
    ASSERT_TRUE(d.HasAudio());
    MovieFrame f;
    int k = 0;
    std::vector<int16_t> sound;
    while (d.NextVideo(f) == MovieDecoder::Result::kOk) {
      ASSERT_EQ(f.bgra.size(), 64u * 48 * 4);
      EXPECT_EQ(f.pts_ms, k * 40) << "frame " << k;
      // Neighbouring frames differ by 9 grey levels, so a tolerance of 4 cannot take one frame for
      // the next: a dropped, repeated or swapped picture fails here.
      EXPECT_NEAR(CentreLevel(f, 64, 48), ClipLevel(k), 4) << "frame " << k;
      EXPECT_EQ(f.bgra[3], 255);
      // Collects the sound decoded along with the pictures. The total checked below relies on
      // TakeAudio adding to the vector instead of replacing its contents.
      d.TakeAudio(sound);
      ++k;
    }
    EXPECT_EQ(k, 25);
    EXPECT_TRUE(d.VideoEnded());
    // Asks for 1048576 sample frames, far more than the roughly 48000 the clip holds, so the
    // decoder has to run to the end of the sound.
    EXPECT_EQ(d.FillAudio(1u << 20), MovieDecoder::Result::kEnd);
    d.TakeAudio(sound);
    // One second at 48 kHz, give or take the encoder's last block, at the tone's level.
    EXPECT_NEAR(static_cast<double>(sound.size() / 2), 48000, 1600);
    // A sine's root mean square is its amplitude divided by the square root of 2, here about 5657.
    EXPECT_NEAR(test::Rms(sound), test::kToneAmplitude / std::sqrt(2.0), 600);
  }
}

TEST_F(MovieDecoderTest, SoundCanBeReadAheadOfThePicturesWithoutLosingAFrame) {
  MovieDecoder d;
  ASSERT_EQ(d.Open(Clip("clip.mpg"), 44100), MovieOpenResult::kOk);
  // 30000 sample frames at 44100 Hz are about 680 ms, or 17 pictures' worth of the file. The
  // pictures passed on the way have to be kept, or the loop below would not start at time 0 and
  // find all 25.
  EXPECT_EQ(d.FillAudio(30000), MovieDecoder::Result::kOk);
  EXPECT_GE(d.AudioFrames(), 30000u);
  MovieFrame f;
  for (int k = 0; k < 25; ++k) {
    ASSERT_EQ(d.NextVideo(f), MovieDecoder::Result::kOk) << k;
    EXPECT_EQ(f.pts_ms, k * 40);
  }
  EXPECT_EQ(d.NextVideo(f), MovieDecoder::Result::kEnd);
}

TEST_F(MovieDecoderTest, SeekingRestartsAtTheFrameOfThatTime) {
  MovieDecoder d;
  // An output rate of 0 opens the movie without sound, although the clip has some.
  ASSERT_EQ(d.Open(Clip("clip.mpg"), 0), MovieOpenResult::kOk);
  EXPECT_FALSE(d.HasAudio());
  MovieFrame f;
  // Runs to the end first, so the seek back to 0 also has to revive a decoder that has already
  // ended.
  while (d.NextVideo(f) == MovieDecoder::Result::kOk) {
  }
  ASSERT_TRUE(d.Seek(0));
  ASSERT_EQ(d.NextVideo(f), MovieDecoder::Result::kOk);
  EXPECT_EQ(f.pts_ms, 0);
  EXPECT_NEAR(CentreLevel(f, 64, 48), ClipLevel(0), 4);
  // 520 ms is the start of frame 13, whose level is 16 + 9 * 13 = 133. The time may be later but
  // not earlier, and the picture must belong to the time reported with it.
  ASSERT_TRUE(d.Seek(520));
  ASSERT_EQ(d.NextVideo(f), MovieDecoder::Result::kOk);
  EXPECT_GE(f.pts_ms, 520);
  EXPECT_EQ(FrameOfLevel(CentreLevel(f, 64, 48)), f.pts_ms / 40);
}

TEST_F(MovieDecoderTest, OurOwnReaderGivesTheSameFramesAsTheFile) {
  auto bytes = test::ReadFileBytes(Clip("clip.mpg"));
  MovieDecoder d;
  // The decoder takes ownership of the reader, but the reader is only given a view of the bytes;
  // they are declared before the decoder and so outlive it.
  ASSERT_EQ(d.Open(std::make_unique<MemoryMovieInput>(bytes), 0), MovieOpenResult::kOk);
  MovieFrame f;
  int k = 0;
  while (d.NextVideo(f) == MovieDecoder::Result::kOk) EXPECT_NEAR(CentreLevel(f, 64, 48), ClipLevel(k++), 4);
  EXPECT_EQ(k, 25);
}

TEST_F(MovieDecoderTest, EachBadInputHasItsOwnResult) {
  auto clip = test::ReadFileBytes(Clip("clip.mpg"));
  test::WriteFile(dir.path() / "notes.mpg", std::string("これは動画ではない。 not a movie at all\n", 40));
  test::WriteFile(dir.path() / "empty.mpg", std::string());
  test::WriteFile(dir.path() / "head.mpg", std::vector<uint8_t>(clip.begin(), clip.begin() + 24));
  std::vector<uint8_t> picture(16 * 16 * 4, 200);
  // A valid PNG under a movie's name: the content has to decide, not the extension.
  ASSERT_TRUE(WritePngBgra(dir.path() / "picture.mpg", picture.data(), 16, 16, 64, true));
  Clip("sound_only.mpg", ClipSpec{.width = 0});
  // Only the width is extreme: 4112 x 16 is no more than 65792 pixels. It needs MPEG-2 because
  // MPEG-1 stores the width in 12 bits, which end at 4095.
  Clip("huge.mpg", ClipSpec{.width = 4112, .height = 16, .frames = 2, .audio_rate = 0,
                            .video = MovieWriterSettings::Video::kMpeg2});
  struct Case {
    const char* name;
    MovieOpenResult want;
  } cases[] = {
      {"missing.mpg", MovieOpenResult::kMissing},   {"notes.mpg", MovieOpenResult::kNotMovie},
      {"empty.mpg", MovieOpenResult::kNotMovie},    {"head.mpg", MovieOpenResult::kNotMovie},
      {"picture.mpg", MovieOpenResult::kNotMovie},  {"sound_only.mpg", MovieOpenResult::kNoVideo},
      {"huge.mpg", MovieOpenResult::kTooLarge},     {"", MovieOpenResult::kMissing},
  };
  for (const Case& c : cases) {
    MovieDecoder d;
    // A failed open must leave the decoder closed but still usable: asking it for a frame reports
    // the end.
    EXPECT_EQ(d.Open(dir.path() / c.name, 44100), c.want) << c.name;
    EXPECT_FALSE(d.IsOpen()) << c.name;
    MovieFrame f;
    EXPECT_EQ(d.NextVideo(f), MovieDecoder::Result::kEnd) << c.name;
  }
}

// A damaged sound header leaves the movie silent instead of sizing the
// resampler by its rate: an AVI file's stated sound rate of almost two billion
// a second, or of 125, which would be stretched 353 times over.
TEST_F(MovieDecoderTest, ASoundRateBeyondReasonPlaysThePicturesSilent) {
  ClipSpec clip;
  clip.avi = true;
  const auto original = test::ReadFileBytes(Clip("clip.avi", clip));
  for (const uint32_t rate : {1953702400u, 125u}) {
    auto bytes = original;
    const std::string auds = "auds";
    // Finds the sound stream's type tag inside its header. The video stream has a format chunk of
    // its own, so the search for "strf" starts from here to reach the one that belongs to the
    // sound.
    auto strh = std::search(bytes.begin(), bytes.end(), auds.begin(), auds.end());
    const std::string strf = "strf";
    auto format = std::search(strh, bytes.end(), strf.begin(), strf.end());
    ASSERT_NE(format, bytes.end());
    // The chunk's tag and size, then the sound format: tag, channels, rate.
    const size_t rate_at = static_cast<size_t>(format - bytes.begin()) + 8 + 4;
    // AVI numbers are little-endian: a rate of 125 is written as the bytes 125, 0, 0, 0.
    for (int k = 0; k < 4; ++k) bytes[rate_at + static_cast<size_t>(k)] = static_cast<uint8_t>(rate >> (8 * k));
    // Sound chunks that do not decode, so that probing keeps the stated rate.
    const std::string sound = "01wb";
    for (auto at = std::search(format, bytes.end(), sound.begin(), sound.end()); at + 8 < bytes.end();
         at = std::search(at + 8, bytes.end(), sound.begin(), sound.end())) {
      // The chunk's size follows its tag, low byte first. The fill starts after these 8 bytes and
      // is cut off at the end of the file, so a size that is too large cannot write past the
      // buffer.
      const size_t size = at[4] | at[5] << 8 | at[6] << 16 | static_cast<size_t>(at[7]) << 24;
      std::fill(at + 8, at + 8 + static_cast<std::ptrdiff_t>(std::min<size_t>(size, static_cast<size_t>(bytes.end() - at - 8))), 0);
    }
    test::WriteFile(dir.path() / "odd.avi", bytes);
    MovieDecoder d;
    // The bad sound must not cost the movie its pictures: it opens, reports no audio and still
    // delivers a frame.
    ASSERT_EQ(d.Open(dir.path() / "odd.avi", 44100), MovieOpenResult::kOk) << rate;
    EXPECT_FALSE(d.HasAudio()) << rate;
    MovieFrame f;
    EXPECT_EQ(d.NextVideo(f), MovieDecoder::Result::kOk) << rate;
  }
}

TEST_F(MovieDecoderTest, ATruncatedMovieShowsWhatItHoldsAndEnds) {
  // The textured pictures take up most of the file, so cutting it short is sure to lose frames and
  // not just sound.
  auto clip = test::ReadFileBytes(Clip("clip.mpg", ClipSpec{.width = 320, .height = 240, .textured = true}));
  for (size_t keep : {clip.size() / 4, clip.size() / 2}) {
    std::vector<uint8_t> cut(clip.begin(), clip.begin() + static_cast<ptrdiff_t>(keep));
    MovieDecoder d;
    ASSERT_EQ(d.Open(std::make_unique<MemoryMovieInput>(cut), 44100), MovieOpenResult::kOk) << keep;
    MovieFrame f;
    int k = 0;
    // Starts below 0 so that a first frame at time 0 passes the strictly rising check.
    int64_t last = -1;
    // The frame cut in the middle may show damage; the ones before it are whole.
    while (d.NextVideo(f) == MovieDecoder::Result::kOk) {
      EXPECT_GT(f.pts_ms, last);
      last = f.pts_ms;
      ++k;
    }
    EXPECT_GT(k, 0);
    EXPECT_LT(k, 25);
    EXPECT_EQ(d.FillAudio(1u << 20), MovieDecoder::Result::kEnd);
  }
}

// A reader that fails after a given number of bytes, as a disk error would.
class FailingInput : public MemoryMovieInput {
 public:
  FailingInput(std::span<const uint8_t> bytes, size_t good) : MemoryMovieInput(bytes), good_(good) {}
  // Shortens the read that would cross the limit, so the failure comes exactly there: with 100
  // good bytes and 96 given, a request for 32 is cut to 4, and the next call returns -1.
  int Read(uint8_t* buf, int size) override {
    if (given_ >= good_) return -1;
    int n = MemoryMovieInput::Read(buf, std::min(size, static_cast<int>(good_ - given_)));
    given_ += static_cast<size_t>(n);
    return n;
  }

 private:
  // given_ counts the bytes handed out over all reads, not a position in the data.
  size_t good_, given_ = 0;
};

TEST_F(MovieDecoderTest, AReadErrorOrAnInterruptEndsTheMovie) {
  auto clip = test::ReadFileBytes(Clip("clip.mpg", ClipSpec{.width = 320, .height = 240, .textured = true}));
  MovieDecoder d;
  // A third of the file is enough to open the movie but not to deliver all 25 frames.
  ASSERT_EQ(d.Open(std::make_unique<FailingInput>(clip, clip.size() / 3), 44100), MovieOpenResult::kOk);
  MovieFrame f;
  int k = 0;
  while (d.NextVideo(f) == MovieDecoder::Result::kOk) ++k;
  EXPECT_LT(k, 25);

  // The same decoder is opened again after the read error, this time on a sound reader, so the end
  // reported below is due to the interrupt alone.
  ASSERT_EQ(d.Open(std::make_unique<MemoryMovieInput>(clip), 44100), MovieOpenResult::kOk);
  d.Interrupt();
  EXPECT_EQ(d.NextVideo(f), MovieDecoder::Result::kEnd);
}

}  // namespace
}  // namespace tul::platform
