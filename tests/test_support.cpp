/*
 * Gives each test a folder of its own and moves whole files as raw bytes, so the tests can prepare
 * game data and compare results exactly.
 */
#include "test_support.h"

#include <fstream>
#include <iterator>
#include <random>

namespace tul::test {

TempDir::TempDir() {
  std::random_device rd;
  // Two random numbers keep test processes that run side by side out of each other's folders.
  path_ = std::filesystem::temp_directory_path() / ("tul-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code the removal does not throw; an exception leaving a destructor would end the
  // program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps line ends as given; text mode on Windows would turn each LF into CR LF.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tul::test
