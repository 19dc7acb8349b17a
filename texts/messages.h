// The companion's texts in the user's UI language, from VantorelShell.exe's
// string tables (texts/lang/*.rc, IDs in texts/lang/message_ids.h).
#ifndef VANTOREL_TEXTS_MESSAGES_H_
#define VANTOREL_TEXTS_MESSAGES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell_platform.h"
#include "texts/lang/message_ids.h"

struct Messages {
  // The tables tried for each string, in order (LanguagesToTry); English last.
  std::vector<std::uint16_t> languages;
  // The string of that ID in exactly that language's table; empty when the
  // table lacks it.
  std::function<std::u16string(std::uint16_t language, std::uint32_t id)> lookup;
  // A whole number as the user's locale writes it; empty when it cannot be
  // told, and the plain digits are shown.
  std::function<std::u16string(std::uint64_t number)> number;
};

// The messages of the module's own string tables for the user's UI
// language (GetUserDefaultUILanguage), numbers by GetNumberFormatEx.
Messages MessagesFor(const ShellPlatform& shell);

// The string id of the first table that has it, its %1 to %9 filled in
// from insertions (see Inserted); empty when no table has it.
std::u16string Text(const Messages& messages, std::uint32_t id,
                    const std::vector<std::u16string>& insertions = {});

// The plural message at base_id (IDs base_id + PluralForm) in the form
// count takes in the language of the first table that has that form; %1 is
// the count (as Number writes it), %2 on are the insertions.
std::u16string CountText(const Messages& messages, std::uint32_t base_id, std::uint64_t count,
                         const std::vector<std::u16string>& insertions = {});

// number as the user's locale writes it, or in plain digits.
std::u16string Number(const Messages& messages, std::uint64_t number);

#endif  // VANTOREL_TEXTS_MESSAGES_H_
