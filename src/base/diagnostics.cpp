#include "base/diagnostics.h"

namespace tul {

Diagnostics& NoDiagnostics() {
  static Diagnostics none;
  return none;
}

std::string EscapeForLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default: out += ch;
    }
  }
  return out;
}

}  // namespace tul
