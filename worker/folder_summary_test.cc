/*
 * Checks the finished paragraph word for word, so the order of sentences, the singular and plural
 * forms and the left-out zero counts are all covered. Messages come from the fake shell, whose
 * language and thousands separator a test can set before asking for them. A change to the wording
 * in the string tables has to be matched here.
 */
#include "worker/folder_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_shell_platform.h"

namespace {

// The English texts of the real string tables.
Messages English() {
  // The reset drops a language or separator set by an earlier test, so the messages are built from
  // the fake's initial settings.
  ResetShell();
  return MessagesFor(FakeShellPlatform());
}

// The folder is the same in all cases; what varies is the verb and the counts.
TEST(FolderParagraph, SentencesForEachCount) {
  const std::u16string kApps = u"C:\\Program Files\\Acme";
  const struct {
    const char* name;
    bool block;
    // Filled in by position. Rows with six numbers leave again at its default of 0. The counts
    // need not add up: "singular forms when blocking" finds 4 but accounts for 3, and the
    // paragraph states them as given.
    FolderCounts counts;  // found, done, already, failed, cancelled, unreadable, again
    std::u16string text;
  } cases[] = {
      {"empty folder", true, {0, 0, 0, 0, 0, 0}, u"No programs were found in C:\\Program Files\\Acme."},
      {"one blocked", true, {1, 1, 0, 0, 0, 0},
       u"1 program was found in C:\\Program Files\\Acme. 1 of them was blocked."},
      {"all blocked", true, {12, 12, 0, 0, 0, 0},
       u"12 programs were found in C:\\Program Files\\Acme. 12 of them were blocked."},
      {"every kind when blocking", true, {9, 4, 2, 1, 2, 3},
       u"9 programs were found in C:\\Program Files\\Acme. 4 of them were blocked. 2 of them were "
       u"already blocked. 1 of them could not be blocked. 2 of them were left as they were "
       u"because you cancelled. 3 items in it could not be read and were skipped."},
      {"singular forms when blocking", true, {4, 0, 1, 1, 1, 1},
       u"4 programs were found in C:\\Program Files\\Acme. 1 of them was already blocked. 1 of "
       u"them could not be blocked. 1 of them was left as it was because you cancelled. 1 item "
       u"in it could not be read and was skipped."},
      {"every kind when restoring", false, {6, 3, 2, 1, 0, 0},
       u"6 programs were found in C:\\Program Files\\Acme. 3 of them were restored. 2 of them "
       u"were not blocked, so there was nothing to restore. 1 of them could not be restored."},
      {"singular forms when restoring", false, {3, 1, 1, 1, 0, 0},
       u"3 programs were found in C:\\Program Files\\Acme. 1 of them was restored. 1 of them was "
       u"not blocked, so there was nothing to restore. 1 of them could not be restored."},
      {"nothing found, only unreadable", false, {0, 0, 0, 0, 0, 2},
       u"No programs were found in C:\\Program Files\\Acme. 2 items in it could not be read and "
       u"were skipped."},
      {"a folder met again", true, {2, 2, 0, 0, 0, 0, 1},
       u"2 programs were found in C:\\Program Files\\Acme. 2 of them were blocked. 1 folder was "
       u"skipped because the search had already been through it by another path."},
      {"folders met again, and unreadable", false, {0, 0, 0, 0, 0, 1, 3},
       u"No programs were found in C:\\Program Files\\Acme. 1 item in it could not be read and "
       u"was skipped. 3 folders were skipped because the search had already been through them by "
       u"another path."},
  };
  // One set of messages serves all cases, as nothing in the loop changes the fake.
  const Messages english = English();
  for (const auto& c : cases) {
    EXPECT_EQ(FolderParagraph(english, c.block, kApps, c.counts), c.text) << c.name;
  }
}

// The folder is named as it is, even where it holds the insertion marks.
TEST(FolderParagraph, FolderNamedAsItIs) {
  const Messages english = English();
  // %1 and %2 in the folder name must come out unchanged, although the text passes through a
  // further insertion when the second sentence is joined on.
  EXPECT_EQ(FolderParagraph(english, true, u"D:\\%1 and %2\\日本", FolderCounts{2, 2, 0, 0, 0, 0}),
            u"2 programs were found in D:\\%1 and %2\\日本. 2 of them were blocked.");
  // With all counts at zero the paragraph is the "none found" sentence alone, here with a network
  // path whose leading backslashes must be kept.
  EXPECT_EQ(FolderParagraph(english, true, u"\\\\server\\share\\Tools", FolderCounts{}),
            u"No programs were found in \\\\server\\share\\Tools.");
}

}  // namespace

namespace {

// The user's language, with the plural forms and number format it has.
TEST(FolderParagraph, InTheUsersLanguage) {
  // German shows the separator at work: 1200 becomes 1.200, while the 1 that failed takes the
  // singular. Russian needs more than two forms: 2 takes "программы" and 5 takes "элементов", so a
  // simple one-or-many choice would fail.
  const struct {
    std::uint16_t ui_language;
    std::u16string separator;
    FolderCounts counts;
    std::u16string text;
  } cases[] = {
      {0x0407, u".", {1200, 1199, 0, 1, 0, 0},  // German
       u"In C:\\Apps wurden 1.200 Programme gefunden. 1.199 davon wurden blockiert. 1 davon "
       u"konnte nicht blockiert werden."},
      {0x0419, u"", {2, 2, 0, 0, 0, 5},  // Russian: few, then many
       u"В папке C:\\Apps найдено 2 программы. Доступ к сети заблокирован для 2 из них. Не удалось "
       u"прочитать 5 элементов в этой папке, поэтому они пропущены."},
  };
  for (const auto& c : cases) {
    ResetShell();
    // Language and separator must be set before MessagesFor is called below, as the messages are
    // made from the fake at that point.
    Shell().ui_language = c.ui_language;
    Shell().thousands_separator = c.separator;
    const std::u16string text =
        FolderParagraph(MessagesFor(FakeShellPlatform()), true, u"C:\\Apps", c.counts);
    EXPECT_EQ(text, c.text) << c.ui_language;
  }
}

}  // namespace
