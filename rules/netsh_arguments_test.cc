/*
 * Compares the built arguments with complete literal texts, in bytes and in UTF-16, so that a
 * changed blank, quote or word order shows up as a failure.
 */
#include "rules/netsh_arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(NetshArguments, ExactTexts) {
  // The pointer type picks the overload: const char* converts to the byte view, const char16_t* to
  // the UTF-16 one.
  const char* rule = "Vantorel-app.exe-ea8c1eefc61e1ca89fbbafdc7ebbc309";
  const char* path = "c:\\program files\\app.exe";
  EXPECT_EQ(BlockArguments(rule, path),
            "advfirewall firewall add rule name=\"Vantorel-app.exe-ea8c1eefc61e1ca89fbbafdc7ebbc309\""
            " dir=out action=block program=\"c:\\program files\\app.exe\"");
  EXPECT_EQ(UnblockArguments(rule, path),
            "advfirewall firewall delete rule name=\"Vantorel-app.exe-ea8c1eefc61e1ca89fbbafdc7ebbc309\""
            " program=\"c:\\program files\\app.exe\"");
}

TEST(NetshArguments, ExactUtf16Texts) {
  const char16_t* rule = u"Vantorel-app.exe-889a0d5088f4d7d720ce2f22a827ee86";
  // The path holds a letter outside ASCII, which must come through as the same UTF-16 unit.
  const char16_t* path = u"c:\\users\\łukasz\\appdata\\local\\app.exe";
  EXPECT_EQ(BlockArguments(rule, path),
            u"advfirewall firewall add rule name=\"Vantorel-app.exe-889a0d5088f4d7d720ce2f22a827ee86\""
            u" dir=out action=block program=\"c:\\users\\łukasz\\appdata\\local\\app.exe\"");
  EXPECT_EQ(UnblockArguments(rule, path),
            u"advfirewall firewall delete rule name=\"Vantorel-app.exe-889a0d5088f4d7d720ce2f22a827ee86\""
            u" program=\"c:\\users\\łukasz\\appdata\\local\\app.exe\"");
}

// Empty values are not refused: each leaves an empty pair of quotes, and the blanks around it
// stay.
TEST(NetshArguments, EmptyValuesLeaveTheFixedTextAlone) {
  EXPECT_EQ(BlockArguments("", ""),
            "advfirewall firewall add rule name=\"\" dir=out action=block program=\"\"");
  EXPECT_EQ(UnblockArguments(u"", u""), u"advfirewall firewall delete rule name=\"\" program=\"\"");
}

}  // namespace
