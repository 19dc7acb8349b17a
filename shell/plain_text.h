// Small pieces of the companion's English messages.
#ifndef VANTOREL_SHELL_PLAIN_TEXT_H_
#define VANTOREL_SHELL_PLAIN_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The decimal digits of value.
std::u16string Decimal(std::uint64_t value);

// The count and the noun that fits it: Counted(1, u"item", u"items") is
// "1 item", Counted(0, ...) and Counted(3, ...) "0 items", "3 items".
std::u16string Counted(std::size_t count, std::u16string_view one, std::u16string_view many);

// "1 program", "0 programs", "3 programs".
std::u16string Programs(std::size_t count);

// The parts as a list in a sentence: "a", "a and b", "a, b and c"; empty for
// none.
std::u16string JoinedWithAnd(const std::vector<std::u16string>& parts);

// How a message names each path: by its file name; where two paths share a
// file name (letter case aside), by the file name and the folder, as
// "Tool.exe (in C:\Apps)"; a path that ends in a separator, or has no file
// name, as a whole. One name per path, in the same order.
std::vector<std::u16string> ShownNames(const std::vector<std::u16string>& paths);

#endif  // VANTOREL_SHELL_PLAIN_TEXT_H_
