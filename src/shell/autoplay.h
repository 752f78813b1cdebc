// A player that plays by itself, for the headless soak (`tul play --headless
// --autoplay SECONDS`): it reads what the game waits for and answers only
// through the host's event queue, as a person would, with keys and clicks at
// what the scene reports as clickable. Skipping is kept on; choices and
// script buttons are taken at random (Up and Down move the highlight, Enter or
// a click picks); Escape, the screen keys, the wheel and the right button are
// never used, and questions are answered no, so the player stays in the game.
// A game whose script ends starts again at the title.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "platform/headless/headless_host.h"

namespace tul {

struct Engine;

class AutoPlayer : public platform::FrameListener {
 public:
  // Plays for `run_ms` of virtual time (the caller sets the host's time limit);
  // the same seed plays the same game.
  AutoPlayer(platform::HeadlessHost& host, uint64_t seed, uint64_t run_ms);
  ~AutoPlayer() override;
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  // Once per main-loop iteration.
  void Step(Engine& engine);
  // While no step has come for a second (a mode such as the logo, a movie,
  // the ending list or a question holds the game), Space now and then: it
  // ends those modes and answers a question no.
  void Shown(uint64_t now) override;

  struct Counts {
    uint64_t clicks = 0, keys = 0, restarts = 0;
    // The peak of resident memory, sampled four times a virtual second, from
    // the end of the warm-up (the first quarter of the run) to the middle,
    // and from the middle to the end. What a game holds swings with what is
    // on the screen; a leak raises the second peak over the first.
    size_t resident_first_half = 0, resident_second_half = 0;
  };
  const Counts& counts() const { return counts_; }

 private:
  void Act(Engine& engine);
  void Key(int code);
  void Click(Engine& engine);
  void Hover(Engine& engine);
  // The cursor leaves the screen, so that Enter acts on no button under it.
  void Park();
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  platform::HeadlessHost& host_;
  std::mt19937_64 rng_;
  uint64_t run_ms_;
  uint64_t next_action_ms_ = 0;
  uint64_t next_sample_ms_ = 0;
  uint64_t last_step_ms_ = 0;
  uint64_t next_mode_key_ms_ = 0;
  Counts counts_;
};

// A seed for a run that was given none.
uint64_t FreshSeed();

}  // namespace tul
