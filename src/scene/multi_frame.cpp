#include "scene/multi_frame.h"

#include <algorithm>
#include <string>

#include "media/lip_sync.h"
#include "render/blend.h"
#include "scene/composition.h"
#include "scene/scene_context.h"
#include "scene/sprites.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/messages.h"

namespace tul {
namespace {

constexpr uint64_t kAnimationWaitStepMs = 64;
constexpr int kAnimationWaitRounds = 150;
constexpr int kBlinkRestMax = 127;
constexpr int kBlendAdd = 1, kBlendSubtract = 4, kBlendHalf = 5;

bool IsMultiFrame(const PictureRecord& r) { return r.encoding == kAbmType1 || r.encoding == kAbmType2 || r.encoding == kAbmType3; }

// The entry `position` of a sequence; frames the picture does not hold show frame 0.
int FrameOf(const PictureRecord& r, const SequenceView& s, int position) {
  if (position < 0 || static_cast<size_t>(position) >= s.entries.size()) return 0;
  const int f = s.entries[static_cast<size_t>(position)];
  return f < r.frames ? f : 0;
}

int Wrapped(int position, size_t entries) { return static_cast<size_t>(position) >= entries ? 0 : position; }

// One 32-bit frame seen as a buffer and drawn at (x, y) by the blend mode.
void BlendFrame(SceneContext& engine, CBuffer& dst, int x, int y, int width, int height, const std::vector<uint8_t>& bgra,
                size_t offset, int blend, int alpha) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (width <= 0 || height <= 0 || offset > bgra.size() || bgra.size() - offset < bytes) return;
  CBuffer frame;
  frame.InitView(width, 32, height, const_cast<uint8_t*>(bgra.data() + offset));
  frame.SetUseMmx(&engine.use_mmx);
  if (blend == kBlendAdd) return AddBlit(dst, x, y, width, height, frame, 0, 0);
  if (blend == kBlendSubtract) return SubBlit(dst, x, y, width, height, frame, 0, 0);
  FadedAlphaBlit(dst, x, y, width, height, frame, 0, 0, blend == kBlendHalf ? 127 : alpha);
}

// The C library's generator seeded from the clock, as a blink's rest of 1 to 127 draws.
int BlinkRest(uint64_t now) {
  const uint32_t seed = static_cast<uint32_t>(now % 32767);
  const int value = static_cast<int>(((seed * 214013u + 2531011u) >> 16) & 0x7FFF);
  return value % kBlinkRestMax + 1;
}

void DrawStacked(SceneContext& engine, PictureRecord& r, int x, int y, CBuffer& dst, int alpha) {
  const SequenceView s = SequenceAt(r, r.current_sequence);
  const int f = FrameOf(r, s, r.position);
  const size_t frame_bytes = static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
  // Kind 1 draws by its pixels' own alpha alone.
  BlendFrame(engine, dst, x, y, r.width, r.height, r.pixels, static_cast<size_t>(f) * frame_bytes, r.blend,
             r.encoding == kAbmType1 ? 255 : alpha);
  r.position = static_cast<uint16_t>(Wrapped(r.position + 1, s.entries.size()));
}

// The body, then each part over it; every group moves on by one step.
class GroupedDraw {
 public:
  GroupedDraw(SceneContext& engine, PictureRecord& r, CBuffer& dst, int alpha)
      : e_(engine), r_(r), dst_(dst), alpha_(alpha) {}

  void Run(int x, int y) {
    PictureGroup& body = r_.groups.front();
    const SequenceView s0 = SequenceAt(r_, 0);
    const int f = body.flag ? FrameOf(r_, s0, body.position) : 0;
    Draw(r_.frame_images[static_cast<size_t>(f)], x + body.x, y + body.y);
    body.position = Wrapped(body.position + 1, s0.entries.size());
    for (int g = 1; g < static_cast<int>(r_.groups.size()); ++g) Part(g, x, y);
  }

 private:
  void Part(int g, int x, int y) {
    PictureGroup& group = r_.groups[static_cast<size_t>(g)];
    const SequenceView s = SequenceAt(r_, g);
    int m = group.flag ? FrameOf(r_, s, group.position) : 0;
    if (s.kind == kSequenceLipSync && group.flag) {
      const LipSyncState& lip = e_.sound.lip_sync;
      if (mouths_rest_ || MouthRests(lip.ranges, e_.Now() - lip.started_at)) {
        mouths_rest_ = true;
        m = 0;
      }
    }
    // Frame 0 of a part is its background patch, cut from the body.
    const size_t patch = static_cast<size_t>(r_.frames) + static_cast<size_t>(g) - 1;
    const size_t image = m == 0 ? patch : static_cast<size_t>(m);
    if (image < r_.frame_images.size()) Draw(r_.frame_images[image], x + group.x, y + group.y);
    Advance(group, s, m);
  }

  void Advance(PictureGroup& group, const SequenceView& s, int m) {
    if (s.kind == kSequenceBlink) {
      if (m != 0 || group.pause > 0) {
        if (group.pause > 0) --group.pause;
        if (group.pause == 0) ++group.position;
      } else {
        group.pause = BlinkRest(e_.Now());
      }
    } else {
      ++group.position;
    }
    group.position = Wrapped(group.position, s.entries.size());
  }

  void Draw(const FrameImage& image, int x, int y) {
    BlendFrame(e_, dst_, x, y, image.width, image.height, image.bgra, 0, r_.blend, alpha_);
  }

  SceneContext& e_;
  PictureRecord& r_;
  CBuffer& dst_;
  int alpha_;
  bool mouths_rest_ = false;  // once a mouth rests in a draw, every later one rests too
};

bool IsLipSyncSprite(const PictureRecord& r) {
  if (!Shown(r) || r.encoding != kAbmType2) return false;
  for (int g = 1; g < static_cast<int>(r.groups.size()); ++g) {
    if (SequenceAt(r, g).kind == kSequenceLipSync) return true;
  }
  return false;
}

// "T1" not followed by a digit names a speaking character.
bool SpeaksTheVoice(const PictureRecord& r) {
  const std::string& n = r.name;
  return n.size() >= 2 && (n[0] == 'T' || n[0] == 't') && n[1] == '1' && (n.size() == 2 || !std::isdigit(static_cast<unsigned char>(n[2])));
}

// The frame the sprite shows now in its current sequence.
int CurrentFrame(const PictureRecord& r) { return FrameOf(r, SequenceAt(r, r.current_sequence), r.position); }

void WaitForFittingFrame(SceneContext& engine, const PictureRecord& r, int sequence) {
  const int target = FrameOf(r, SequenceAt(r, sequence), 0);
  uint64_t last = engine.Now() - kAnimationWaitStepMs;
  for (int round = 0;;) {
    if (!engine.pump->PumpAndPace()) return;
    const bool ctrl = engine.keys.IsInputDown(INPUT_CTRL);
    if (engine.Now() - last < kAnimationWaitStepMs && !ctrl) continue;
    const int shown = CurrentFrame(r);
    last = engine.Now();
    ComposeStep(engine);
    if (ctrl || shown == target || round == kAnimationWaitRounds) return;
    ++round;
  }
}

void CmdAnmNum(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int index = ArgInt(engine, 0);
  PictureRecord* r = engine.scene.sprites.At(index);
  if (!r || !Shown(*r) || !IsMultiFrame(*r) || r->sequences <= 0) {
    ShowScriptMessage(engine, Caption::kDebug, "anmnum に指定されたスプライト %s はアニメーションではありません。",
                      {std::to_string(index)});
    return;
  }
  const int s = std::min<int>(static_cast<uint16_t>(ArgInt(engine, 1)), r->sequences - 1);
  if (s == r->current_sequence) return;
  // Kind 2 plays its groups, not the current sequence: there is no frame to wait for.
  const bool wait = !IsSkipping(engine.text.display_mode) && !engine.text.screen_changed && r->encoding != kAbmType2;
  if (wait) {
    WaitForFittingFrame(engine, *r, s);
    if (engine.flags.quit_requested) return;
  }
  r->current_sequence = static_cast<uint16_t>(s);
  r->position = 0;
}

SequenceView SequenceIn(const std::vector<uint16_t>& words, int sequences, int index) {
  size_t at = 0;
  for (int s = 0; s < sequences && at + 2 <= words.size(); ++s) {
    const size_t n = std::min<size_t>(words[at + 1], words.size() - at - 2);
    if (s == index) return {words[at] >> 8, std::span<const uint16_t>(words.data() + at + 2, n)};
    at += 2 + n;
  }
  return {};
}

}  // namespace

SequenceView SequenceAt(const PictureRecord& r, int index) { return SequenceIn(r.sequence_table, r.sequences, index); }
SequenceView SequenceAt(const PartsPicture& p, int index) { return SequenceIn(p.sequence_table, p.sequences, index); }

void DrawMultiFrame(SceneContext& engine, PictureRecord& r, int x, int y, CBuffer& dst, int alpha) {
  if (r.encoding != kAbmType2) return DrawStacked(engine, r, x, y, dst, alpha);
  if (r.groups.empty() || r.frame_images.size() < static_cast<size_t>(r.frames) || r.frames <= 0) return;
  GroupedDraw(engine, r, dst, alpha).Run(x, y);
}

bool SpriteMouths::Active() {
  const std::vector<PictureRecord>& set = engine_.scene.sprites.set;
  return std::any_of(set.begin(), set.end(), IsLipSyncSprite);
}

void SpriteMouths::StartMouths() { SetMouths(true); }

void SpriteMouths::ResetMouths() { SetMouths(false); }

void SpriteMouths::SetMouths(bool on) {
  for (PictureRecord& r : engine_.scene.sprites.set) {
    if (!IsLipSyncSprite(r) || (on && !SpeaksTheVoice(r))) continue;
    for (int g = 1; g < static_cast<int>(r.groups.size()); ++g) {
      if (SequenceAt(r, g).kind == kSequenceLipSync) r.groups[static_cast<size_t>(g)].flag = on ? 1 : 0;
    }
  }
}

bool InstallAnimationCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {{"anmnum", 240, CmdAnmNum}};
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
