// `tul huff`: compress and expand files in the Huffman container.
#include "app/commands.h"
#include "platform/file_bytes.h"
#include "resources/huffman.h"

namespace tul::app {
namespace {

int RunHuff(const std::vector<std::string>& args);

CommandRegistration reg("huff",
                        "  tul huff pack IN OUT\n"
                        "  tul huff unpack IN OUT",
                        RunHuff);

// The container's length field is 32 bits; unpacked data is at most the work buffer.
constexpr size_t kMaxInput = kHuffmanMaxOutput;

int RunHuff(const std::vector<std::string>& args) {
  if (args.size() != 3 || (args[0] != "pack" && args[0] != "unpack")) return UsageError(*FindCommand("huff"));
  auto in = platform::ReadFileBytes(args[1], kMaxInput);
  if (!in) return Fail(args[1] + ": cannot read (or larger than " + std::to_string(kMaxInput) + " bytes)");
  std::vector<uint8_t> out;
  if (args[0] == "pack") {
    out = HuffmanEncode(in->data(), in->size());
  } else {
    auto decoded = HuffmanDecode(in->data(), in->size());
    if (!decoded) return Fail(args[1] + ": not a valid compressed file");
    out = std::move(*decoded);
  }
  if (!platform::WriteFileAtomically(args[2], out)) return Fail(args[2] + ": cannot write");
  return 0;
}

}  // namespace
}  // namespace tul::app
