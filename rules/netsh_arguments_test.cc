#include "rules/netsh_arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(NetshArguments, ExactTexts) {
  const char* rule = "Vantorel-app.exe-ea8c1eefc61e1ca89fbbafdc7ebbc309";
  const char* path = "c:\\program files\\app.exe";
  EXPECT_EQ(BlockArguments(rule, path),
            "advfirewall firewall add rule name=\"Vantorel-app.exe-ea8c1eefc61e1ca89fbbafdc7ebbc309\""
            " dir=out action=block program=\"c:\\program files\\app.exe\"");
  EXPECT_EQ(UnblockArguments(rule, path),
            "advfirewall firewall delete rule name=\"Vantorel-app.exe-ea8c1eefc61e1ca89fbbafdc7ebbc309\""
            " program=\"c:\\program files\\app.exe\"");
}

TEST(NetshArguments, EmptyValuesLeaveTheFixedTextAlone) {
  EXPECT_EQ(BlockArguments("", ""),
            "advfirewall firewall add rule name=\"\" dir=out action=block program=\"\"");
  EXPECT_EQ(UnblockArguments("", ""), "advfirewall firewall delete rule name=\"\" program=\"\"");
}

}  // namespace
