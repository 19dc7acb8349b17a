// Fuzzes SplitCommandLine with raw command-line bytes.
//
// Checks: entry 0 is the own path; no argument holds a double quote; on lines
// without quotes the split equals a plain split at bytes 1..32; quoting every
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

constexpr std::string_view kOwnPath = "C:\\Tools\\Vantorel.exe";

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "split_command_line_fuzz: %s\n", what);
    std::abort();
  }
}

bool IsBlank(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 1 && value <= 32;
}

// The tokens of a line without quotes: runs of non-blank bytes.
ArgumentList PlainSplit(std::string_view line) {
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
  // The command line ends at its first NUL byte, as GetCommandLineA's does.
  const std::string line(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  const ArgumentList arguments = SplitCommandLine(line.c_str(), kOwnPath);

  Require(!arguments.empty() && arguments[0] == kOwnPath, "entry 0 is not the own path");
  Require(ArgumentCount(arguments) == arguments.size() - 1,
          "ArgumentCount is not the entries after 0");
  Require(ArgumentAt(arguments, arguments.size()).empty(), "an entry past the end is not empty");
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    Require(arguments[i].find('"') == std::string::npos, "an argument holds a double quote");
    Require(arguments[i].find('\0') == std::string::npos, "an argument holds a NUL byte");
  }

  if (line.find('"') == std::string::npos) {
    ArgumentList expected = PlainSplit(line);
    if (expected.empty()) expected.emplace_back();  // the program name was missing
    expected.front() = std::string(kOwnPath);
    Require(arguments == expected, "a line without quotes is not split at blanks");
  }

  std::string joined = "program";
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    joined.append(" \"").append(arguments[i]).append("\"");
  }
  Require(SplitCommandLine(joined.c_str(), kOwnPath) == arguments,
          "quoted arguments do not split back");
  return 0;
}
