/*
 * Resolves a CP932 name to a path under one root folder. The name is first cut into UTF-8
 * components, and a refused name ends the lookup there. A recursive search then uses up one
 * component per folder, taking its candidates from directory listings cached by modification time.
 * When that search finds nothing, PathFor builds a path for a new file instead. The cache is the
 * only state the const lookups change, and a mutex guards it.
 */
#include "platform/game_files.h"

#include <algorithm>
#include <system_error>

#include "platform/text_codec.h"

namespace tul::platform {

namespace fs = std::filesystem;

std::string FoldAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::vector<std::string>> GameFiles::SplitName(std::string_view name) {
  std::vector<std::string> parts;
  std::string current;
  auto finish = [&]() -> bool {
    // Empty pieces and "." are dropped, so GRP//./A.BMP gives the two components GRP and A.BMP.
    if (current.empty() || current == ".") {
      current.clear();
      return true;
    }
    if (current == "..") return false;
    auto utf8 = Cp932ToUtf8Strict(current);
    if (!utf8) return false;
    parts.push_back(std::move(*utf8));
    current.clear();
    return true;
  };
  if (name.empty()) return std::nullopt;
  if (name[0] == '\\' || name[0] == '/') return std::nullopt;  // absolute
  for (size_t i = 0; i < name.size(); ++i) {
    auto b = static_cast<unsigned char>(name[i]);
    // The trail byte is copied unexamined, so the pair 0x83 0x5C stays one character instead of
    // splitting at a backslash; the strict conversion in finish decides whether the pair is valid.
    if (IsSjisLead(b)) {
      if (i + 1 >= name.size()) return std::nullopt;  // lead byte without its trail
      current.push_back(name[i]);
      current.push_back(name[++i]);
      continue;
    }
    if (b < 0x20 || b == 0x7F) return std::nullopt;
    if (b == ':' || b == '*' || b == '?' || b == '"' || b == '<' || b == '>' || b == '|') {
      return std::nullopt;  // drive letters and characters no Windows name holds
    }
    if (b == '\\' || b == '/') {
      if (!finish()) return std::nullopt;
      continue;
    }
    current.push_back(static_cast<char>(b));
  }
  // A name such as "." leaves no components and is refused, so a lookup cannot return the root
  // itself.
  if (!finish() || parts.empty()) return std::nullopt;
  return parts;
}

GameFiles::GameFiles(fs::path root) : root_(std::move(root)) {}

std::vector<std::string> GameFiles::MatchEntries(const fs::path& dir, const std::string& component) const {
  std::error_code ec;
  auto stamp = fs::last_write_time(dir, ec);
  if (ec) return {};
  std::lock_guard guard(lock_);
  Listing& listing = listings_[dir];
  // A changed folder time discards the whole listing; an empty listing is read again on each call.
  if (listing.by_folded.empty() || listing.stamp != stamp) {
    listing.by_folded.clear();
    listing.stamp = stamp;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      std::string name = entry.path().filename().string();
      listing.by_folded[FoldAscii(name)].push_back(std::move(name));
    }
    for (auto& [folded, names] : listing.by_folded) std::sort(names.begin(), names.end());
  }
  auto it = listing.by_folded.find(FoldAscii(component));
  if (it == listing.by_folded.end()) return {};
  std::vector<std::string> names = it->second;
  auto exact = std::find(names.begin(), names.end(), component);
  // Moves only the exact spelling: for "grp", the order GRP, Grp, grp becomes grp, GRP, Grp.
  if (exact != names.end()) std::rotate(names.begin(), exact, exact + 1);
  return names;
}

std::optional<fs::path> GameFiles::FindBelow(const fs::path& dir, std::span<const std::string> parts) const {
  if (parts.empty()) return dir;
  // Depth first with backtracking: if GRP lacks the remaining components, grp is tried next.
  for (const std::string& name : MatchEntries(dir, parts.front())) {
    if (auto found = FindBelow(dir / name, parts.subspan(1))) return found;
  }
  return std::nullopt;
}

std::optional<fs::path> GameFiles::Find(std::string_view name_sjis) const {
  auto parts = SplitName(name_sjis);
  if (!parts) return std::nullopt;
  return FindBelow(root_, *parts);
}

std::optional<fs::path> GameFiles::PathFor(std::string_view name_sjis) const {
  auto parts = SplitName(name_sjis);
  if (!parts) return std::nullopt;
  if (auto found = FindBelow(root_, *parts)) return found;
  // A new file: the existing folders first in search order, the rest as written.
  fs::path path = root_;
  bool existing = true;
  for (const std::string& part : *parts) {
    std::vector<std::string> matches;
    // After the first missing component nothing below it can exist, so the rest is appended
    // without listing folders.
    if (existing) matches = MatchEntries(path, part);
    existing = !matches.empty();
    path /= existing ? matches.front() : part;
  }
  return path;
}

}  // namespace tul::platform
