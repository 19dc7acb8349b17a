// Small pieces of the companion's messages: lists and names.
#ifndef VANTOREL_TEXTS_PLAIN_TEXT_H_
#define VANTOREL_TEXTS_PLAIN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Messages;

// The parts as a list in a sentence, as the language joins them (IDS_LIST_*):
// "a", "a and b", "a, b and c"; empty for none.
std::u16string JoinedWithAnd(const Messages& messages, const std::vector<std::u16string>& parts);

// The parts as JoinedWithAnd lists them when they are no more than named;
// else the first named of them, then how many more (IDS_LIST_REST,
// IDS_AND_MORE_*): "a, b, c and 4 more".
std::u16string JoinedWithMore(const Messages& messages, const std::vector<std::u16string>& parts,
                              std::size_t named);

// How a message names each path: by its file name; where two paths share a
// file name (letter case aside), by the file name and the folder, as
// "Tool.exe (in C:\Apps)" (IDS_NAME_IN_FOLDER); a path that ends in a separator, or has no file
// name, as a whole. One name per path, in the same order.
std::vector<std::u16string> ShownNames(const Messages& messages,
                                       const std::vector<std::u16string>& paths);

// A label named in a sentence: "&&" as "&", a single "&" (the access key's
// mark) left out, and an access key in brackets, as East Asian labels give
// it ("(&B)"), left out whole.
std::u16string WithoutAccessKey(std::u16string_view label);

#endif  // VANTOREL_TEXTS_PLAIN_TEXT_H_
