// VantorelShell.exe's string tables read from their sources (texts/lang/*.rc
// and message_ids.h), for tests: as written, and as the resource compiler
// builds them into the module.
#ifndef VANTOREL_TESTS_SUPPORT_STRING_TABLES_H_
#define VANTOREL_TESTS_SUPPORT_STRING_TABLES_H_

#include <cstdint>
#include <map>
#include <string>

// A string table as written: ID name to text (UTF-8, "" for a quote, as in
// the file), and the LANGUAGE statement.
struct RcTable {
  std::string language;
  std::map<std::string, std::string> texts;
};

// The table of one language file's text.
RcTable ParsedRc(const std::string& source);

// The bytes of a file in texts/lang/.
std::string LangFileText(const std::string& name);

// String tables by LANGID, each by string ID.
using StringTables = std::map<std::uint16_t, std::map<std::uint32_t, std::u16string>>;

// Every language file's table as the module holds it: by the LANGID of its
// LANGUAGE statement, ID names replaced by message_ids.h's numbers, texts
// in UTF-16 with "" as one quote. Read once; throws when a file names a
// language or an ID it cannot resolve.
const StringTables& CompiledStringTables();

#endif  // VANTOREL_TESTS_SUPPORT_STRING_TABLES_H_
