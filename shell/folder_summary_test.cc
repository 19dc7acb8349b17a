/*
 * Compares whole paragraphs with literal texts, so that the wording, the order of the sentences
 * and the blanks between them are all fixed. The table goes through both directions, singular and
 * plural forms and counts of zero, and a separate test covers folder names that could be mistaken
 * for parts of a sentence.
 */
#include "shell/folder_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FolderParagraph, SentencesForEachCount) {
  const std::u16string kApps = u"C:\\Program Files\\Acme";
  // FolderParagraph reports the counts as given and does not check that they add up, so a row can
  // set just those it needs. A zero must leave its sentence out, except for the programs found.
  const struct {
    const char* name;
    bool block;
    FolderCounts counts;  // found, done, already, failed, cancelled, unreadable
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
  };
  for (const auto& c : cases) {
    // The row's name is added to a failure message, since the rows share one expectation.
    EXPECT_EQ(FolderParagraph(c.block, kApps, c.counts), c.text) << c.name;
  }
}

// The folder is named as it is, even where it holds the insertion marks.
TEST(FolderParagraph, FolderNamedAsItIs) {
  // The count turns the sentence into "2 programs were found in %2."; the folder then takes the
  // place of that one mark, and the marks inside its own name stay.
  EXPECT_EQ(FolderParagraph(true, u"D:\\%1 and %2\\日本", FolderCounts{2, 2, 0, 0, 0, 0}),
            u"2 programs were found in D:\\%1 and %2\\日本. 2 of them were blocked.");
  EXPECT_EQ(FolderParagraph(true, u"\\\\server\\share\\Tools", FolderCounts{}),
            u"No programs were found in \\\\server\\share\\Tools.");
}

}  // namespace
