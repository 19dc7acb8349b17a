#include "driver/command_line.h"

namespace {

constexpr unsigned char kLastBlank = ' ';  // bytes 1 to 32 separate arguments

bool IsBlank(unsigned char byte) { return byte >= 1 && byte <= kLastBlank; }

}  // namespace

ArgumentList SplitCommandLine(const char* command_line, std::string_view own_path) {
  ArgumentList arguments{std::string(own_path)};
  const auto* p = reinterpret_cast<const unsigned char*>(command_line);
  bool first = true;
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (*p == '\0') break;
    std::string token;
    bool quoted = false;
    for (; *p != '\0'; ++p) {
      if (*p == '"') {
        if (p[1] == '"') {
          ++p;  // a doubled quote stands for nothing
        } else {
          quoted = !quoted;
        }
      } else if (IsBlank(*p) && !quoted) {
        break;
      } else {
        token.push_back(static_cast<char>(*p));
      }
    }
    if (!first) arguments.push_back(std::move(token));
    first = false;
  }
  return arguments;
}

std::size_t ArgumentCount(const ArgumentList& arguments) {
  return arguments.empty() ? 0 : arguments.size() - 1;
}

const std::string& ArgumentAt(const ArgumentList& arguments, std::size_t i) {
  static const std::string kEmpty;
  return i < arguments.size() ? arguments[i] : kEmpty;
}
