/*
 * Expands a message pattern in one left-to-right pass, copying whatever is not a usable marker
 * unchanged.
 */
#include "texts/insertions.h"

std::u16string Inserted(std::u16string_view pattern, const std::vector<std::u16string>& insertions) {
  std::u16string text;
  text.reserve(pattern.size());
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    const char16_t unit = pattern[at];
    // At the last unit next is a null, which matches neither marker, so a final % is copied.
    const char16_t next = at + 1 < pattern.size() ? pattern[at + 1] : u'\0';
    if (unit == u'%' && next == u'%') {
      text.push_back(u'%');
      ++at;
    } else if (unit == u'%' && next >= u'1' && next <= u'9' &&
               static_cast<std::size_t>(next - u'1') < insertions.size()) {
      text += insertions[static_cast<std::size_t>(next - u'1')];
      ++at;
    } else {
      text.push_back(unit);
    }
  }
  return text;
}
