/*
 * Splits argument text that has no program name in front, so the first word already follows the
 * full quote and backslash rules; empty or blank text gives no arguments.
 */
#include "fuzz/crt_arguments.h"

#include <cstddef>

namespace {

bool IsCrtBlank(char byte) { return byte == ' ' || byte == '\t'; }

}  // namespace

std::vector<std::string> SplitCrtArguments(std::string_view text) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && IsCrtBlank(text[i])) ++i;
    if (i == text.size()) break;
    std::string argument;
    bool quoted = false;
    while (i < text.size() && (quoted || !IsCrtBlank(text[i]))) {
      if (text[i] == '\\') {
        std::size_t run = 0;
        for (; i < text.size() && text[i] == '\\'; ++i) ++run;
        if (i < text.size() && text[i] == '"') {
          argument.append(run / 2, '\\');
          if (run % 2 == 1) {
            argument.push_back('"');
            ++i;
          }  // else the quote is read as a quote on the next pass
        } else {
          argument.append(run, '\\');
        }
      } else if (text[i] == '"') {
        // Needs an open quoted part: "a""b" gives a"b, while "" on its own opens and closes,
        // leaving an empty argument.
        if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          argument.push_back('"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument.push_back(text[i++]);
      }
    }
    // A quoted part still open at the end of text ends there, and its argument is kept.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}
