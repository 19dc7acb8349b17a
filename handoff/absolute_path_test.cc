/*
 * Tries IsAbsolutePath on a table of drive, UNC, relative and root-only paths.
 */
#include "handoff/absolute_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsAbsolutePath, DriveOrUncOnly) {
  // The last two UNC rows have an empty server and an empty share, where NameEnd finds no unit
  // before the next separator.
  const struct {
    std::u16string path;
    bool absolute;
  } cases[] = {
      {u"C:\\Apps\\Tool.exe", true},
      {u"z:\\a", true},
      {u"D:/x/a.exe", true},
      {u"\\\\server\\share\\Tool.exe", true},
      {u"\\\\server\\share\\dir\\Tool.exe", true},
      {u"app.exe", false},
      {u"C:", false},
      {u"C:\\", false},
      {u"C:app.exe", false},
      {u"\\app.exe", false},
      {u"1:\\app.exe", false},
      {u"\\\\server", false},
      {u"\\\\server\\share", false},
      {u"\\\\server\\share\\", false},
      {u"\\\\\\share\\a.exe", false},
      {u"\\\\server\\\\a.exe", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    // c refers into cases, so the subtraction gives the row's index.
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << "case " << (&c - cases);
  }
}

}  // namespace
