// Fuzzes SplitCommandLine with UTF-16 command lines (the input's bytes as
// UTF-16LE units).
//
// Checks: entry 0 is the own path; no argument holds a double quote; on lines
// without quotes the split equals a plain split at units 1..32; quoting every
// argument and joining them again splits back into the same list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "driver/command_line.h"

namespace {

constexpr std::u16string_view kOwnPath = u"C:\\Tools\\Vantorel.exe";

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "split_command_line_fuzz: %s\n", what);
    std::abort();
  }
}

bool IsBlank(char16_t unit) { return unit >= 1 && unit <= 32; }

// The tokens of a line without quotes: runs of non-blank bytes.
ArgumentList PlainSplit(std::u16string_view line) {
  ArgumentList tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) tokens.emplace_back(line.substr(start, i - start));
  }
  return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The command line ends at its first NUL unit, as GetCommandLineW's does.
  std::u16string line;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == u'\0') break;
    line.push_back(unit);
  }
  const ArgumentList arguments = SplitCommandLine(line.c_str(), kOwnPath);

  Require(!arguments.empty() && arguments[0] == kOwnPath, "entry 0 is not the own path");
  Require(ArgumentCount(arguments) == arguments.size() - 1,
          "ArgumentCount is not the entries after 0");
  Require(ArgumentAt(arguments, arguments.size()).empty(), "an entry past the end is not empty");
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    Require(arguments[i].find(u'"') == std::u16string::npos, "an argument holds a double quote");
    Require(arguments[i].find(u'\0') == std::u16string::npos, "an argument holds a NUL unit");
  }

  if (line.find(u'"') == std::u16string::npos) {
    ArgumentList expected = PlainSplit(line);
    if (expected.empty()) expected.emplace_back();  // the program name was missing
    expected.front() = std::u16string(kOwnPath);
    Require(arguments == expected, "a line without quotes is not split at blanks");
  }

  std::u16string joined = u"program";
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    joined.append(u" \"").append(arguments[i]).append(u"\"");
  }
  Require(SplitCommandLine(joined.c_str(), kOwnPath) == arguments,
          "quoted arguments do not split back");
  return 0;
}
