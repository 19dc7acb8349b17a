/*
 * Tests the worker's command line in both directions. Most cases let BatchWorkerParameters build
 * the runs, put the program's own path in front with CommandLine, and send the result through
 * SplitCommandLine and ParseWorkerCommand, so that what the worker reads is compared with what was
 * selected. Others pin the exact text, the length limit to the unit, and the argument lists the
 * parser accepts or turns down.
 */
#include "shell/worker_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::u16string>;

// Holds blanks, so it has to be quoted; its 49 units count towards the limit of each run.
const std::u16string kOwn = u"C:\\Program Files (x86)\\Vantorel\\VantorelShell.exe";

// Spells the line out by hand instead of calling ShellCommandLineLength, so that the two can be
// checked against each other.
std::u16string CommandLine(const std::u16string& parameters) {
  return u"\"" + kOwn + u"\" " + parameters;
}

// What the worker reads back from one run's command line.
Paths PathsReadBack(const WorkerBatch& batch, const std::u16string& verb) {
  const ArgumentList arguments = SplitCommandLine(CommandLine(batch.parameters).c_str(), kOwn);
  const std::optional<WorkerCommand> command = ParseWorkerCommand(arguments);
  EXPECT_TRUE(command.has_value());
  // The function returns a value, so it cannot use ASSERT_TRUE, which returns nothing; leaving
  // here avoids reading an empty optional, and the caller's comparison then fails as well.
  if (!command) return {};
  EXPECT_EQ(command->verb, verb);
  return command->paths;
}

TEST(BatchWorkerParameters, ExactParameters) {
  const struct {
    const char* name;
    std::u16string verb;
    Paths paths;
    std::u16string parameters;
  } cases[] = {
      {"one path", u"block", {u"C:\\a.exe"}, u"worker block \"C:\\a.exe\""},
      {"blanks and non-ASCII", u"unblock",
       {u"C:\\Program Files\\Łódź App\\app.exe", u"D:\\日本\\ツール.exe", u"C:\\😀 x.exe"},
       u"worker unblock \"C:\\Program Files\\Łódź App\\app.exe\" \"D:\\日本\\ツール.exe\" "
       u"\"C:\\😀 x.exe\""},
      {"empty path and trailing backslash passed as they are", u"block", {u"", u"C:\\dir\\"},
       u"worker block \"\" \"C:\\dir\\\""},
      {"tab and control units inside quotes", u"block", {u"C:\\a\tb\x01.exe"},
       u"worker block \"C:\\a\tb\x01.exe\""},
  };
  for (const auto& c : cases) {
    const WorkerBatches result = BatchWorkerParameters(kOwn, ShellDrop{c.verb, c.paths}, 32766);
    // Asserted, not just expected, because the next lines index the first run.
    ASSERT_EQ(result.batches.size(), 1u) << c.name;
    EXPECT_EQ(result.batches[0].parameters, c.parameters) << c.name;
    EXPECT_TRUE(result.left_out.empty()) << c.name;
    // For the path that ends in a backslash this shows that the splitter does not take the
    // backslash and the closing quote for an escaped quote.
    EXPECT_EQ(PathsReadBack(result.batches[0], c.verb), c.paths) << c.name;
  }
}

// Whatever a path holds, the worker reads back exactly the selection.
TEST(BatchWorkerParameters, WorkerReadsBackEveryPath) {
  // The lone 0xD800 is half a surrogate pair: not valid UTF-16, yet possible in a Windows file
  // name, so paths must pass unit by unit without conversion. The blank-only and empty paths would
  // vanish without their quotes.
  const Paths paths = {
      u"C:\\Users\\Łukasz\\Downloads\\setup.exe",
      u"\\\\server\\share\\tool.exe",
      u"C:\\Some Folder\\",
      u"  ",
      u"C:\\a\\\\b.exe",
      std::u16string(u"C:\\lone") + char16_t(0xD800) + u".exe",
      u"C:\\x\u3000y\\ＡＰＰ.exe",
      u"",
  };
  const WorkerBatches result = BatchWorkerParameters(kOwn, ShellDrop{u"unblock", paths}, 32766);
  ASSERT_EQ(result.batches.size(), 1u);
  EXPECT_EQ(PathsReadBack(result.batches[0], u"unblock"), paths);
}

TEST(BatchWorkerParameters, PathsNoCommandLineCarriesAreLeftOut) {
  // 3 + 32700 + 4 = 32707 units. With a blank, two quotes and the 64 units of program and head,
  // that makes 32774, which is 8 over the limit.
  const std::u16string too_long = u"C:\\" + std::u16string(32700, u'x') + u".exe";
  const Paths paths = {u"C:\\a.exe", u"C:\\say \"hi\".exe", too_long,
                       std::u16string(u"C:\\n\0ul.exe", 11), u"C:\\b.exe"};
  const WorkerBatches result = BatchWorkerParameters(kOwn, ShellDrop{u"block", paths}, 32766);
  EXPECT_EQ(result.left_out, (std::vector<std::size_t>{1, 2, 3}));
  ASSERT_EQ(result.batches.size(), 1u);
  // A path that is left out does not end the run: the one after it still joins, under its own
  // index in the selection.
  EXPECT_EQ(result.batches[0].paths, (std::vector<std::size_t>{0, 4}));
  EXPECT_EQ(result.batches[0].parameters, u"worker block \"C:\\a.exe\" \"C:\\b.exe\"");
}

// Runs fill up to the limit and no further: each command line fits, the next
// path would not have fitted, and together they carry every path in order.
TEST(BatchWorkerParameters, RunsStayWithinTheLimitAndAreFull) {
  Paths paths;
  for (int i = 0; i < 150; ++i) {
    // Folder names of 1 to 37 letters make the lengths uneven, so runs break at different fill
    // levels. The two cycles, 37 and 26, do not meet again within 150 paths, so no two are equal
    // and a swapped pair would show.
    paths.push_back(u"C:\\Selected Programs\\Ünïcode " + std::u16string(i % 37 + 1, u'ж') +
                    u"\\program " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                    u".exe");
  }
  for (const std::size_t limit : {std::size_t{32766}, std::size_t{2047}, std::size_t{400}}) {
    const WorkerBatches result = BatchWorkerParameters(kOwn, ShellDrop{u"block", paths}, limit);
    EXPECT_TRUE(result.left_out.empty()) << limit;
    Paths carried;
    for (std::size_t b = 0; b < result.batches.size(); ++b) {
      const WorkerBatch& batch = result.batches[b];
      const std::size_t length = CommandLine(batch.parameters).size();
      EXPECT_EQ(ShellCommandLineLength(kOwn, batch.parameters), length);
      EXPECT_LE(length, limit) << limit << " run " << b;
      // The last run is exempt, as it may stop short simply because no paths are left.
      if (b + 1 < result.batches.size()) {
        const std::u16string& next = paths[result.batches[b + 1].paths.front()];
        EXPECT_GT(length + next.size() + 3, limit) << limit << " run " << b << " is not full";
      }
      const Paths read_back = PathsReadBack(batch, u"block");
      ASSERT_EQ(read_back.size(), batch.paths.size());
      for (std::size_t i = 0; i < batch.paths.size(); ++i) {
        EXPECT_EQ(read_back[i], paths[batch.paths[i]]);
      }
      carried.insert(carried.end(), read_back.begin(), read_back.end());
    }
    EXPECT_EQ(carried, paths) << limit;
  }
  // The paths with their quotes and blanks come to roughly 9,700 units: one run at 32766, but at
  // least five at 2047.
  EXPECT_EQ(BatchWorkerParameters(kOwn, ShellDrop{u"block", paths}, 32766).batches.size(), 1u);
  EXPECT_GT(BatchWorkerParameters(kOwn, ShellDrop{u"block", paths}, 2047).batches.size(), 3u);
}

TEST(BatchWorkerParameters, ExactlyAtTheLimit) {
  const std::u16string path = u"C:\\" + std::u16string(100, u'p') + u".exe";
  // "<own>" worker block "<path>" "<path>"
  const std::size_t one = CommandLine(u"worker block \"" + path + u"\"").size();
  const std::size_t two = one + path.size() + 3;
  const ShellDrop both{u"block", {path, path}};
  EXPECT_EQ(BatchWorkerParameters(kOwn, both, two).batches.size(), 1u);
  EXPECT_EQ(BatchWorkerParameters(kOwn, both, two - 1).batches.size(), 2u);
  EXPECT_EQ(BatchWorkerParameters(kOwn, ShellDrop{u"block", {path}}, one).left_out.size(), 0u);
  EXPECT_EQ(BatchWorkerParameters(kOwn, ShellDrop{u"block", {path}}, one - 1).left_out.size(), 1u);
}

TEST(BatchWorkerParameters, NothingSelectedGivesNoRun) {
  const WorkerBatches result = BatchWorkerParameters(kOwn, ShellDrop{u"block", {}}, 32766);
  EXPECT_TRUE(result.batches.empty());
  EXPECT_TRUE(result.left_out.empty());
}

TEST(ParseWorkerCommand, OnlyTheWorkersOwnForm) {
  const struct {
    const char* name;
    std::u16string command_line;
    bool accepted;
  } cases[] = {
      {"block one path", u"x worker block \"C:\\a b.exe\"", true},
      {"unblock two paths", u"x worker unblock C:\\a.exe C:\\b.exe", true},
      {"no arguments", u"x", false},
      {"mode only", u"x worker", false},
      {"no path", u"x worker block", false},
      {"other mode", u"x elevated block C:\\a.exe", false},
      {"mode in capitals", u"x WORKER block C:\\a.exe", false},
      {"verb in capitals", u"x worker Block C:\\a.exe", false},
      {"other verb", u"x worker allow C:\\a.exe", false},
      {"COM's switch", u"x -Embedding", false},
  };
  // The leading x stands in for the program's name, so the mode is the argument after it. Mode and
  // verb are compared exactly, capitals included.
  for (const auto& c : cases) {
    const std::optional<WorkerCommand> command =
        ParseWorkerCommand(SplitCommandLine(c.command_line.c_str(), kOwn));
    EXPECT_EQ(command.has_value(), c.accepted) << c.name;
  }
  const std::optional<WorkerCommand> command = ParseWorkerCommand(
      SplitCommandLine(u"x worker unblock C:\\a.exe \"D:\\b c\\d.exe\"", kOwn));
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->verb, u"unblock");
  EXPECT_EQ(command->paths, (Paths{u"C:\\a.exe", u"D:\\b c\\d.exe"}));
}

}  // namespace
