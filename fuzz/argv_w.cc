/*
 * Walks a command line once with the index i: first the program name by its own simple rule, then
 * each argument, where backslash runs and quotes are resolved as they are met.
 */
#include "fuzz/argv_w.h"

#include <cstddef>

namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

}  // namespace

std::vector<std::u16string> SplitArgvW(std::u16string_view text) {
  std::vector<std::u16string> arguments;
  std::size_t i = 0;
  if (i < text.size() && text[i] == u'"') {
    const std::size_t end = text.find(u'"', 1);
    arguments.emplace_back(text.substr(1, end == std::u16string_view::npos ? end : end - 1));
    // The index lands just past the closing quote, so text glued to it begins the next argument:
    // "a"b gives a and b.
    i = end == std::u16string_view::npos ? text.size() : end + 1;
  } else {
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // Empty text still yields one entry, an empty program name.
    arguments.emplace_back(text.substr(0, i));
  }
  for (;;) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) break;
    std::u16string argument;
    bool quoted = false;
    while (i < text.size() && (quoted || !IsBlank(text[i]))) {
      if (text[i] == u'\\') {
        std::size_t run = 0;
        for (; i < text.size() && text[i] == u'\\'; ++i) ++run;
        if (i < text.size() && text[i] == u'"') {
          argument.append(run / 2, u'\\');
          // Three backslashes and a quote make run 3: one backslash is kept, then a literal quote,
          // which is stepped over here.
          if (run % 2 == 1) {
            argument.push_back(u'"');
            ++i;
          }  // else the quote is read as a quote on the next pass
        } else {
          argument.append(run, u'\\');
        }
      } else if (text[i] == u'"') {
        if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
          argument.push_back(u'"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument.push_back(text[i++]);
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}
