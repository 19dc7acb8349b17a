/*
 * Binds a shell's string tables and number formatting into two callbacks, then builds texts by
 * walking the language list until a lookup gives a non-empty pattern. An empty string stands for
 * "absent" throughout, so an empty entry in one table falls through to the next language. Both
 * callbacks hold the shell by reference, so it must outlive the Messages.
 */
#include "texts/messages.h"

#include "texts/decimal.h"
#include "texts/insertions.h"
#include "texts/plural_rules.h"
#include "texts/string_block.h"
#include "texts/ui_language.h"

Messages MessagesFor(const ShellPlatform& shell) {
  Messages messages;
  messages.languages = LanguagesToTry(shell.GetUserDefaultUILanguage());
  messages.lookup = [&shell](std::uint16_t language, std::uint32_t id) {
    std::size_t size = 0;
    const unsigned char* bytes = shell.FindResourceExW(StringBlockOf(id), language, &size);
    return StringInBlock(bytes, size, StringIndexOf(id));
  };
  messages.number = [&shell](std::uint64_t number) {
    std::u16string formatted;
    if (!shell.GetNumberFormatEx(Decimal(number).c_str(), &formatted)) formatted.clear();
    return formatted;
  };
  return messages;
}

std::u16string Text(const Messages& messages, std::uint32_t id,
                    const std::vector<std::u16string>& insertions) {
  for (const std::uint16_t language : messages.languages) {
    const std::u16string pattern = messages.lookup(language, id);
    if (!pattern.empty()) return Inserted(pattern, insertions);
  }
  return std::u16string();
}

// An ID, then a count: the header's order.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::u16string CountText(const Messages& messages, std::uint32_t base_id, std::uint64_t count,
                         const std::vector<std::u16string>& insertions) {
  std::vector<std::u16string> all;
  all.reserve(insertions.size() + 1);
  all.push_back(Number(messages, count));
  all.insert(all.end(), insertions.begin(), insertions.end());
  for (const std::uint16_t language : messages.languages) {
    // The form is chosen anew for each language, because a fallback table follows its own plural
    // rules: 21 is kOne in Russian (base_id + 0) but kOther in English (base_id + 3).
    const PluralForm form = PluralFormOf(PrimaryLanguage(language), count);
    const std::u16string pattern =
        messages.lookup(language, base_id + static_cast<std::uint32_t>(form));
    if (!pattern.empty()) return Inserted(pattern, all);
  }
  return std::u16string();
}

std::u16string Number(const Messages& messages, std::uint64_t number) {
  // The callback is tested first because calling an empty std::function throws.
  std::u16string formatted = messages.number ? messages.number(number) : std::u16string();
  return formatted.empty() ? Decimal(number) : formatted;
}
