// save/system.dat: the player's settings, a fixed record of 1,292 bytes read
// once at start-up and written once at a normal shutdown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/settings.h"

namespace tul {
struct PersistenceContext;
}

namespace tul::persistence {

inline constexpr char kSystemFileName[] = "system.dat";
inline constexpr size_t kSystemRecordBytes = 1292;

// The record of the settings, always kSystemRecordBytes long.
std::vector<uint8_t> EncodeSystemRecord(const SystemSettings& settings);

// Takes every stored setting from the record. Words the data does not reach
// (a short file, or the fields after a face name without its NUL) and values
// outside their setting's range take the default; run-time settings are left
// as they are. The font cell width becomes the font height.
void DecodeSystemRecord(std::span<const uint8_t> data, SystemSettings& settings);

// Start-up, before the screen mode is applied: reads system.dat into
// engine.settings, or creates it from the defaults when it does not exist. A
// file that cannot be read is reported and not written again in this run.
void LoadSystemFile(PersistenceContext& engine);
// Shutdown: writes engine.settings. False (and the message shown) on failure;
// false without a message for a file start-up could not read.
bool SaveSystemFile(PersistenceContext& engine);

}  // namespace tul::persistence
