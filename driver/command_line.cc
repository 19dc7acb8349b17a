#include "driver/command_line.h"

namespace {

constexpr unsigned char kLastBlank = ' ';  // bytes 1 to 32 separate arguments

bool IsBlank(unsigned char byte) { return byte >= 1 && byte <= kLastBlank; }

// Reads the token that starts at p into token (when not null), a run of
// ordinary bytes at a time; returns where the token ends.
const unsigned char* ReadToken(const unsigned char* p, std::string* token) {
  bool quoted = false;
  for (;;) {
    const unsigned char* run = p;
    while (*p != '\0' && *p != '"' && (quoted || !IsBlank(*p))) ++p;
    if (token != nullptr) {
      token->append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    }
    if (*p != '"') return p;  // the end of the line, or a blank outside quotes
    if (p[1] == '"') {
      p += 2;  // a doubled quote stands for nothing
    } else {
      quoted = !quoted;
      ++p;
    }
  }
}

const unsigned char* SkipBlanks(const unsigned char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

}  // namespace

ArgumentList SplitCommandLine(const char* command_line, std::string_view own_path) {
  ArgumentList arguments;
  arguments.reserve(3);  // the own path, a verb and a program path
  arguments.emplace_back(own_path);
  const auto* p = SkipBlanks(reinterpret_cast<const unsigned char*>(command_line));
  if (*p != '\0') p = ReadToken(p, nullptr);  // the program name as typed
  for (p = SkipBlanks(p); *p != '\0'; p = SkipBlanks(p)) {
    p = ReadToken(p, &arguments.emplace_back());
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
