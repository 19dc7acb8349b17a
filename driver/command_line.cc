#include "driver/command_line.h"

namespace {

constexpr char16_t kLastBlank = u' ';  // units 1 to 32 separate arguments

bool IsBlank(char16_t unit) { return unit >= 1 && unit <= kLastBlank; }

// Reads the token that starts at p into token (when not null), a run of
// ordinary units at a time; returns where the token ends, and in *open
// (when not null) whether it ends inside quotes.
const char16_t* ReadToken(const char16_t* p, std::u16string* token, bool* open = nullptr) {
  bool quoted = false;
  for (;;) {
    const char16_t* run = p;
    while (*p != u'\0' && *p != u'"' && (quoted || !IsBlank(*p))) ++p;
    if (token != nullptr) token->append(run, static_cast<std::size_t>(p - run));
    if (open != nullptr) *open = quoted;
    if (*p != u'"') return p;  // the end of the line, or a blank outside quotes
    if (p[1] == u'"') {
      p += 2;  // a doubled quote stands for nothing
    } else {
      quoted = !quoted;
      ++p;
    }
  }
}

const char16_t* SkipBlanks(const char16_t* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

}  // namespace

ArgumentList SplitCommandLine(const char16_t* command_line, std::u16string_view own_path) {
  ArgumentList arguments;
  arguments.reserve(3);  // the own path, a verb and a program path
  arguments.emplace_back(own_path);
  const char16_t* p = SkipBlanks(command_line);
  if (*p != u'\0') p = ReadToken(p, nullptr);  // the program name as typed
  for (p = SkipBlanks(p); *p != u'\0'; p = SkipBlanks(p)) {
    p = ReadToken(p, &arguments.emplace_back());
  }
  return arguments;
}

bool EndsInsideQuotes(const char16_t* command_line) {
  bool open = false;
  for (const char16_t* p = SkipBlanks(command_line); *p != u'\0'; p = SkipBlanks(p)) {
    p = ReadToken(p, nullptr, &open);
  }
  return open;
}

std::size_t ArgumentCount(const ArgumentList& arguments) {
  return arguments.empty() ? 0 : arguments.size() - 1;
}

const std::u16string& ArgumentAt(const ArgumentList& arguments, std::size_t i) {
  static const std::u16string kEmpty;
  return i < arguments.size() ? arguments[i] : kEmpty;
}
