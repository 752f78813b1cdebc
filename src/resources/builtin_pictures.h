// The weather particle pictures the program carries: "HANA01", "HANA02"
// (16 petal frames stacked downwards), "RAIN01", "RAIN02" (drops), "SNOW01",
// "SNOW02" (flakes), each a complete alpha-run picture file drawn by code.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tul {

// The file bytes of a built-in picture, or nothing for an unknown name.
std::optional<std::vector<uint8_t>> BuiltinPicture(std::string_view name);

}  // namespace tul
