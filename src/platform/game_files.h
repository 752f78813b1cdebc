// Turns data names from scripts and data files into paths inside the game folder.
//
// Names come from a Windows world: `\` or `/` separators, any letter case
// ("GRP" and "grp" are one folder) and Shift-JIS bytes whose trail byte may be
// 0x5C. The resolver splits only at lead positions, matches each component
// case-insensitively against the folder's listing and never leaves the game folder.
// Where several entries differ only in case ("GRP/" and "grp/"), all are
// searched: the one spelled as the name is first, then the others in byte
// order of their names (capitals before small letters).
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tul::platform {

class GameFiles {
 public:
  explicit GameFiles(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }

  // The existing file or folder a name denotes, or nothing when the name is
  // refused or nothing of that name exists.
  std::optional<std::filesystem::path> Find(std::string_view name_sjis) const;

  // A path to create the named file at: existing components are matched as Find
  // does, missing ones are taken as written. Nothing when the name is refused.
  std::optional<std::filesystem::path> PathFor(std::string_view name_sjis) const;

  // The UTF-8 components of a name, or nothing for absolute names, drive
  // letters, "..", NUL, control characters or bytes that are not Shift-JIS.
  static std::optional<std::vector<std::string>> SplitName(std::string_view name_sjis);

 private:
  struct Listing {
    std::filesystem::file_time_type stamp;
    // folded name -> the names on disk of that spelling, in byte order
    std::map<std::string, std::vector<std::string>> by_folded;
  };

  // The entries of `dir` a component names, in search order (empty: none).
  std::vector<std::string> MatchEntries(const std::filesystem::path& dir, const std::string& component) const;
  // The first existing path below `dir` that the components name.
  std::optional<std::filesystem::path> FindBelow(const std::filesystem::path& dir,
                                                 std::span<const std::string> parts) const;

  std::filesystem::path root_;
  mutable std::mutex lock_;
  mutable std::map<std::filesystem::path, Listing> listings_;
};

// ASCII-only case folding (UTF-8 multibyte sequences are left as they are).
std::string FoldAscii(std::string_view s);

}  // namespace tul::platform
