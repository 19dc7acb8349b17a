/*
 * Sends selections, refusals and folder marks through BatchWorkerParameters, then mostly through
 * SplitCommandLine and ParseWorkerCommand, and expects the same items back in the same order.
 * Exact parameter strings pin the written form, while the round trips show that writer and parser
 * agree on it, so a change to one side needs the matching change to the other. Limits computed
 * from real string lengths check where one run ends and the next begins. A table of hand-written
 * command lines covers what the parser must turn down. The tests share only a constant program
 * path and small helpers, so they can run in any order.
 */
#include "handoff/worker_command.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::u16string>;

// This path is 49 units long and counts towards each limit below. It holds blanks and parentheses,
// so the quotes around the program's name matter in every round trip.
const std::u16string kOwn = u"C:\\Program Files (x86)\\Vantorel\\VantorelShell.exe";

// Builds the whole line independently of ShellCommandLineLength, so that the two can be compared.
// The quotes and the blank add 3 units to the 49 of the path: a command line is 52 units longer
// than its parameters.
std::u16string CommandLine(const std::u16string& parameters) {
  return u"\"" + kOwn + u"\" " + parameters;
}

// What the worker reads back from one run's command line.
Paths PathsReadBack(const WorkerBatch& batch, const std::u16string& verb) {
  // The parameters go through the worker's own splitting as a full command line, because the
  // program's name takes the first place there and the mode word is expected after it.
  const ArgumentList arguments = SplitCommandLine(CommandLine(batch.parameters).c_str(), kOwn);
  const std::optional<WorkerCommand> command = ParseWorkerCommand(arguments);
  EXPECT_TRUE(command.has_value());
  // A function that returns a value cannot use ASSERT_TRUE, so the failure is recorded above and
  // the empty result returned here, before the optional is dereferenced.
  if (!command) return {};
  EXPECT_EQ(command->verb, verb);
  return command->paths;
}

// Pins the text itself, which a round trip alone cannot do: writer and parser could both change
// and still agree. An empty path still becomes a pair of quotes, as without them the argument
// would vanish, and a trailing backslash is not doubled.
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
      {"the rules of programs gone", u"remove", {u"C:\\Old\\Gone.exe", u"D:\\x y\\Away.exe"},
       u"worker remove \"C:\\Old\\Gone.exe\" \"D:\\x y\\Away.exe\""},
  };
  for (const auto& c : cases) {
    const WorkerBatches result = BatchWorkerParameters(kOwn, ShellDrop{c.verb, c.paths}, 32766);
    // Fatal on purpose, since the next lines index batches[0], which does not exist when no run
    // was made.
    ASSERT_EQ(result.batches.size(), 1u) << c.name;
    EXPECT_EQ(result.batches[0].parameters, c.parameters) << c.name;
    EXPECT_TRUE(result.left_out.empty()) << c.name;
    EXPECT_EQ(PathsReadBack(result.batches[0], c.verb), c.paths) << c.name;
  }
}

// Whatever a path holds, the worker reads back exactly the selection.
TEST(BatchWorkerParameters, WorkerReadsBackEveryPath) {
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
  // The path has 3 + 32700 + 4 = 32707 units. With 52 units for the program, 13 for "worker block
  // " and 2 quotes the line needs 32774, which is 8 over the limit of 32766 even when the path is
  // alone.
  const std::u16string too_long = u"C:\\" + std::u16string(32700, u'x') + u".exe";
  // The path with the NUL is built with its length, 11 units, because construction from the
  // literal alone would stop at the NUL and give "C:\n", which can travel.
  const Paths paths = {u"C:\\a.exe", u"C:\\say \"hi\".exe", too_long,
                       std::u16string(u"C:\\n\0ul.exe", 11), u"C:\\b.exe"};
  const WorkerBatches result = BatchWorkerParameters(kOwn, ShellDrop{u"block", paths}, 32766);
  EXPECT_EQ(result.left_out, (std::vector<std::size_t>{1, 2, 3}));
  ASSERT_EQ(result.batches.size(), 1u);
  // Indices refer to the selection as it was passed in, so the paths left out between them leave a
  // gap: 0 and 4, not 0 and 1.
  EXPECT_EQ(result.batches[0].paths, (std::vector<std::size_t>{0, 4}));
  EXPECT_EQ(result.batches[0].parameters, u"worker block \"C:\\a.exe\" \"C:\\b.exe\"");
}

// Runs fill up to the limit and no further: each command line fits, the next
// path would not have fitted, and together they carry every path in order.
TEST(BatchWorkerParameters, RunsStayWithinTheLimitAndAreFull) {
  Paths paths;
  // Lengths vary from 44 to 80 units, so runs end at different distances from the limit. The
  // periods 37 and 26 share no factor, so all 150 paths differ and a swapped or repeated path
  // shows up in the comparison of carried with paths.
  for (int i = 0; i < 150; ++i) {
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
      // Compares the computed length with that of the string really built. If the two drifted
      // apart, runs would be cut at the wrong place.
      EXPECT_EQ(ShellCommandLineLength(kOwn, batch.parameters), length);
      EXPECT_LE(length, limit) << limit << " run " << b;
      if (b + 1 < result.batches.size()) {
        const std::u16string& next = paths[result.batches[b + 1].paths.front()];
        // One more path costs its own length plus 3, for a blank and two quotes. The comparison is
        // strict because a path that ends exactly at the limit still belongs to this run.
        EXPECT_GT(length + next.size() + 3, limit) << limit << " run " << b << " is not full";
      }
      const Paths read_back = PathsReadBack(batch, u"block");
      // Sizes must agree before the loop below indexes both lists with the same i.
      ASSERT_EQ(read_back.size(), batch.paths.size());
      for (std::size_t i = 0; i < batch.paths.size(); ++i) {
        EXPECT_EQ(read_back[i], paths[batch.paths[i]]);
      }
      carried.insert(carried.end(), read_back.begin(), read_back.end());
    }
    // Runs are joined in their own order, so this catches a path that is lost, doubled or moved
    // across a boundary.
    EXPECT_EQ(carried, paths) << limit;
  }
  // All 150 paths need about 9800 units in one command line, which fits 32766 at once but takes at
  // least five runs of 2047.
  EXPECT_EQ(BatchWorkerParameters(kOwn, ShellDrop{u"block", paths}, 32766).batches.size(), 1u);
  EXPECT_GT(BatchWorkerParameters(kOwn, ShellDrop{u"block", paths}, 2047).batches.size(), 3u);
}

// Tries both sides of each boundary, where an error of one unit would show. The path has 107
// units, so one path needs 52 + 13 + 109 = 174 and two need 174 + 110 = 284. A limit of 284 gives
// one run and 283 gives two; for the single path, 174 carries it and 173 leaves it out.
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

// With no item there must be no run at all, rather than one holding only the verb, which the
// parser would turn down.
TEST(BatchWorkerParameters, NothingSelectedGivesNoRun) {
  const WorkerBatches result = BatchWorkerParameters(kOwn, ShellDrop{u"block", {}}, 32766);
  EXPECT_TRUE(result.batches.empty());
  EXPECT_TRUE(result.left_out.empty());
}

// The "x" in each row takes the place of the program's name. Counts in a folder mark are written
// without leading zeros, while a queued id is padded with them, so "tree 03" and "queued|17" both
// fail. A queued argument is not an item: alone after the verb it leaves nothing to do, and the
// line is rejected.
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
      {"remove two paths", u"x worker remove C:\\a.exe \"D:\\b c.exe\"", true},
      {"remove in capitals", u"x worker Remove C:\\a.exe", false},
      {"remove as a prefix", u"x worker removed C:\\a.exe", false},
      {"remove without a path", u"x worker remove", false},
      {"remove with a refusal", u"x worker remove C:\\a.exe \"missing|C:\\m.exe\"", false},
      {"remove with a folder mark", u"x worker remove \"tree 0|C:\\d\" C:\\d\\a.exe", false},
      {"remove, queued last", u"x worker remove C:\\a.exe \"queued|0000000000000000017\"", true},
      {"remove, queued alone", u"x worker remove \"queued|0000000000000000017\"", false},
      {"COM's switch", u"x -Embedding", false},
      {"refusals only", u"x worker block \"folder|C:\\d\" \"missing|C:\\m.exe\"", true},
      {"every reason word",
       u"x worker block folder|a missing|b notprogram|c shortcut|d unreadable|e link|f", true},
      {"unknown reason word", u"x worker block \"toolong|C:\\a.exe\" C:\\b.exe", false},
      {"reason word in capitals", u"x worker block \"Folder|C:\\d\"", false},
      {"no reason word", u"x worker block \"|C:\\a.exe\"", false},
      {"refusal without an item", u"x worker block \"folder|\"", false},
      {"two marks", u"x worker block \"folder|C:\\a|b\"", false},
      {"folder marks", u"x worker block C:\\a.exe \"tree 0|C:\\d\" C:\\d\\b.exe \"tree 12|C:\\e\"",
       true},
      {"folder mark only", u"x worker unblock \"tree 3|C:\\d\"", true},
      {"folder mark without a count", u"x worker block \"tree |C:\\d\"", false},
      {"folder mark without a blank", u"x worker block \"tree3|C:\\d\"", false},
      {"folder mark with two blanks", u"x worker block \"tree  3|C:\\d\"", false},
      {"count with a leading zero", u"x worker block \"tree 03|C:\\d\"", false},
      {"count with a sign", u"x worker block \"tree -3|C:\\d\"", false},
      {"count with a letter", u"x worker block \"tree 3a|C:\\d\"", false},
      {"count too long", u"x worker block \"tree 1234567890123456789|C:\\d\"", false},
      {"folder mark in capitals", u"x worker block \"Tree 3|C:\\d\"", false},
      {"folder mark without a folder", u"x worker block \"tree 3|\"", false},
      {"folder mark with two marks", u"x worker block \"tree 3|C:\\d|e\"", false},
      {"folder mark with folders met again", u"x worker block \"tree 3 2|C:\\d\"", true},
      {"folders met again: 0 is not written", u"x worker block \"tree 3 0|C:\\d\"", false},
      {"folders met again with a leading zero", u"x worker block \"tree 3 02|C:\\d\"", false},
      {"folders met again after two blanks", u"x worker block \"tree 3  2|C:\\d\"", false},
      {"a third count", u"x worker block \"tree 3 2 1|C:\\d\"", false},
      {"folders met again without a count", u"x worker block \"tree 3 |C:\\d\"", false},
      {"a link refused", u"x worker block \"link|C:\\Link\"", true},
      {"refusal after a folder mark", u"x worker block \"tree 0|C:\\d\" \"folder|C:\\e\"",
       false},
      {"queued last", u"x worker block C:\\a.exe \"queued|0000000000000000017\"", true},
      {"queued after a folder",
       u"x worker block \"tree 0|C:\\d\" C:\\d\\a.exe queued|0000000000000000005", true},
      {"queued alone", u"x worker block \"queued|0000000000000000017\"", false},
      {"queued first", u"x worker block \"queued|0000000000000000017\" C:\\a.exe", false},
      {"queued twice",
       u"x worker block C:\\a.exe queued|0000000000000000001 queued|0000000000000000002", false},
      {"queued without an id", u"x worker block C:\\a.exe queued|", false},
      {"queued id too short", u"x worker block C:\\a.exe queued|17", false},
      {"queued id not decimal", u"x worker block C:\\a.exe queued|00000000000000000x7", false},
      {"queued in capitals", u"x worker block C:\\a.exe Queued|0000000000000000007", false},
  };
  for (const auto& c : cases) {
    const std::optional<WorkerCommand> command =
        ParseWorkerCommand(SplitCommandLine(c.command_line.c_str(), kOwn));
    // The table checks acceptance only; the contents of an accepted command are checked by the two
    // parses below.
    EXPECT_EQ(command.has_value(), c.accepted) << c.name;
  }
  const std::optional<WorkerCommand> command = ParseWorkerCommand(
      SplitCommandLine(u"x worker unblock C:\\a.exe \"D:\\b c\\d.exe\"", kOwn));
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->verb, u"unblock");
  EXPECT_EQ(command->paths, (Paths{u"C:\\a.exe", u"D:\\b c\\d.exe"}));
  EXPECT_TRUE(command->refused.empty());
  EXPECT_FALSE(command->queued.has_value());
  // The id of the companion's event is no path.
  const std::optional<WorkerCommand> queued = ParseWorkerCommand(
      SplitCommandLine(u"x worker block C:\\a.exe \"queued|9223372036854775807\"", kOwn));
  ASSERT_TRUE(queued.has_value());
  EXPECT_EQ(queued->paths, Paths{u"C:\\a.exe"});
  // 9223372036854775807 is the largest signed 64-bit value, so the id must come through with no
  // loss at the top of that range.
  EXPECT_EQ(queued->queued, std::optional<std::uint64_t>(9223372036854775807u));
}

// Sets only the path and the end of each outcome; other fields keep their defaults. The order of
// items is kept, since the tests compare indices into the result.
std::vector<PathOutcome> Refused(const std::vector<std::pair<PathEnd, std::u16string>>& items) {
  std::vector<PathOutcome> refused;
  for (const auto& [end, path] : items) {
    PathOutcome outcome;
    outcome.path = path;
    outcome.end = end;
    refused.push_back(outcome);
  }
  return refused;
}

// Refusals travel before the programs, each with its reason, and come back
// exactly as they were, whatever the item's path holds.
TEST(BatchWorkerParameters, RefusalsTravelWithTheirReasons) {
  // One item for each reason word, so a word missing from the writer or the parser, or two words
  // exchanged, fails here.
  const std::vector<PathOutcome> refused = Refused({
      {PathEnd::kRefusedFolder, u"C:\\Program Files\\Łódź"},
      {PathEnd::kRefusedMissing, u"\\\\server\\share\\gone.exe"},
      {PathEnd::kRefusedNotProgram, u"C:\\notes\\readme.txt"},
      {PathEnd::kRefusedShortcut, u"C:\\Users\\me\\Desktop\\日本 Link.lnk"},
      {PathEnd::kRefusedUnreadable, u"C:\\locked\\x.exe"},
      {PathEnd::kRefusedLink, u"C:\\Users\\me\\Linked Tools"},
  });
  const Paths paths = {u"C:\\a b\\Tool.exe"};
  const WorkerBatches result =
      BatchWorkerParameters(kOwn, ShellDrop{u"block", paths}, 32766, refused);
  ASSERT_EQ(result.batches.size(), 1u);
  EXPECT_EQ(result.batches[0].parameters,
            u"worker block \"folder|C:\\Program Files\\Łódź\" "
            u"\"missing|\\\\server\\share\\gone.exe\" \"notprogram|C:\\notes\\readme.txt\" "
            u"\"shortcut|C:\\Users\\me\\Desktop\\日本 Link.lnk\" "
            u"\"unreadable|C:\\locked\\x.exe\" \"link|C:\\Users\\me\\Linked Tools\" "
            u"\"C:\\a b\\Tool.exe\"");
  EXPECT_EQ(result.batches[0].refused, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  const std::optional<WorkerCommand> command = ParseWorkerCommand(
      SplitCommandLine(CommandLine(result.batches[0].parameters).c_str(), kOwn));
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->paths, paths);
  ASSERT_EQ(command->refused.size(), refused.size());
  for (std::size_t i = 0; i < refused.size(); ++i) {
    // Path and end are what the command line carries of a refusal, so only these two are compared.
    EXPECT_EQ(command->refused[i].path, refused[i].path) << i;
    EXPECT_EQ(command->refused[i].end, refused[i].end) << i;
  }
}

// The refused item has 107 units and "notprogram|" adds 11, so a run with the refusal alone needs
// 52 + 13 + 2 + 118 = 185 units, and one with the program as well needs 185 + 110 = 295. At 294
// the two part, refusal first.
TEST(BatchWorkerParameters, RefusalsFillRunsLikePaths) {
  const std::u16string item = u"C:\\" + std::u16string(100, u'r') + u".txt";
  const std::u16string path = u"C:\\" + std::u16string(100, u'p') + u".exe";
  const std::u16string refusal = u"notprogram|" + item;
  const std::size_t one = CommandLine(u"worker block \"" + refusal + u"\"").size();
  const std::size_t two = one + path.size() + 3;
  const std::vector<PathOutcome> refused = Refused({{PathEnd::kRefusedNotProgram, item}});
  const ShellDrop selection{u"block", {path}};

  // Both fit, then each in a run of its own: the refusals' run has no path.
  WorkerBatches result = BatchWorkerParameters(kOwn, selection, two, refused);
  ASSERT_EQ(result.batches.size(), 1u);
  result = BatchWorkerParameters(kOwn, selection, two - 1, refused);
  ASSERT_EQ(result.batches.size(), 2u);
  EXPECT_EQ(result.batches[0].refused, std::vector<std::size_t>{0});
  EXPECT_TRUE(result.batches[0].paths.empty());
  EXPECT_EQ(result.batches[0].parameters, u"worker block \"" + refusal + u"\"");
  EXPECT_EQ(result.batches[1].paths, std::vector<std::size_t>{0});
  EXPECT_TRUE(result.batches[1].refused.empty());
  // A refusal only just too long for any run is left out, the program is not.
  result = BatchWorkerParameters(kOwn, selection, one - 1, refused);
  // The limit is now 184. The refusal needs 185, but the program alone only 174, because it has no
  // reason word in front. The program must still travel when the item before it is dropped.
  EXPECT_EQ(result.refused_left_out, std::vector<std::size_t>{0});
  EXPECT_TRUE(result.left_out.empty());
  ASSERT_EQ(result.batches.size(), 1u);
  EXPECT_EQ(result.batches[0].paths, std::vector<std::size_t>{0});

  // Only refusals: one run that a worker reads back with no path.
  result = BatchWorkerParameters(kOwn, ShellDrop{u"unblock", {}}, 32766, refused);
  ASSERT_EQ(result.batches.size(), 1u);
  const std::optional<WorkerCommand> command = ParseWorkerCommand(
      SplitCommandLine(CommandLine(result.batches[0].parameters).c_str(), kOwn));
  ASSERT_TRUE(command.has_value());
  EXPECT_TRUE(command->paths.empty());
  ASSERT_EQ(command->refused.size(), 1u);
  EXPECT_EQ(command->refused[0].path, item);
}

// What cannot travel stays behind: a quote or NUL in a refused item, an end
// that is no refusal, an empty item or one with a "|" (the worker would turn
// the command line down), and a "|" in a program path, which would read
// back as a refusal.
TEST(BatchWorkerParameters, ItemsThatCannotTravelAreLeftOut) {
  // The one refusal that can travel comes last, so the five before it must be skipped without
  // ending the work. The kDone item has a plain path and is held back for its end alone.
  const std::vector<PathOutcome> refused =
      Refused({{PathEnd::kRefusedMissing, u"C:\\say \"hi\".exe"},
               {PathEnd::kRefusedMissing, std::u16string(u"C:\\n\0ul.exe", 11)},
               {PathEnd::kDone, u"C:\\done.exe"},
               {PathEnd::kRefusedFolder, u""},
               {PathEnd::kRefusedFolder, u"C:\\a|b"},
               {PathEnd::kRefusedFolder, u"C:\\dir"}});
  const WorkerBatches result = BatchWorkerParameters(
      kOwn, ShellDrop{u"block", {u"C:\\a|b.exe", u"C:\\c.exe"}}, 32766, refused);
  // Refusals and paths are numbered separately, which is why index 0 appears in both lists for
  // different items.
  EXPECT_EQ(result.refused_left_out, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(result.left_out, std::vector<std::size_t>{0});
  ASSERT_EQ(result.batches.size(), 1u);
  EXPECT_EQ(result.batches[0].parameters, u"worker block \"folder|C:\\dir\" \"C:\\c.exe\"");
}

// Folder marks and their programs, read back as the groups that were sent.
TEST(BatchWorkerParameters, FolderGroupsTravelBehindTheirMarks) {
  const Paths paths = {u"C:\\Direct.exe", u"C:\\Apps\\a.exe", u"C:\\Apps\\sub\\b",
                       u"D:\\Другое\\c.exe"};
  // The numbers are unreadable, first, count and again. The empty folder has the range that starts
  // at 3 with count 0, so the next folder starts at 3 too. Its 4 folders met again give "tree 0
  // 4", while the 0 of the first folder is not written and gives "tree 2".
  const std::vector<FolderGroup> folders = {{u"C:\\Apps", 2, 1, 2, 0},
                                            {u"C:\\Empty", 0, 3, 0, 4},
                                            {u"D:\\Другое", 1, 3, 1, 1}};
  const std::vector<PathOutcome> refused = Refused({{PathEnd::kRefusedNotProgram, u"C:\\x.txt"}});
  const WorkerBatches result =
      BatchWorkerParameters(kOwn, ShellDrop{u"block", paths, true}, 32766, refused, folders);
  ASSERT_EQ(result.batches.size(), 1u);
  EXPECT_EQ(result.batches[0].parameters,
            u"worker block \"notprogram|C:\\x.txt\" \"C:\\Direct.exe\" \"tree 2|C:\\Apps\" "
            u"\"C:\\Apps\\a.exe\" \"C:\\Apps\\sub\\b\" \"tree 0 4|C:\\Empty\" \"tree 1 1|D:\\Другое\" "
            u"\"D:\\Другое\\c.exe\"");
  // Ranges in a batch count the run's own paths. They equal those sent only because this one run
  // carries the whole selection from its first path.
  EXPECT_EQ(result.batches[0].folders, folders);
  const std::optional<WorkerCommand> command = ParseWorkerCommand(
      SplitCommandLine(CommandLine(result.batches[0].parameters).c_str(), kOwn));
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->paths, paths);
  // The parser gets no ranges, only the order of arguments: it must rebuild first and count from
  // where each mark stands among the programs.
  EXPECT_EQ(command->folders, folders);
  ASSERT_EQ(command->refused.size(), 1u);

  // An empty folder alone: one run without programs.
  const WorkerBatches empty = BatchWorkerParameters(
      kOwn, ShellDrop{u"unblock", {}, true}, 32766, {}, {{u"C:\\Empty", 3, 0, 0}});
  ASSERT_EQ(empty.batches.size(), 1u);
  EXPECT_EQ(empty.batches[0].parameters, u"worker unblock \"tree 3|C:\\Empty\"");
  EXPECT_TRUE(empty.batches[0].paths.empty());
}

// Folders whose programs need several runs: each following run starts with
// the mark again, unreadable counted in the first only, and no run ends with
// a mark whose first program went to the next run.
TEST(BatchWorkerParameters, AFolderSplitAcrossRunsRepeatsItsMark) {
  Paths paths = {u"C:\\Direct.exe"};
  std::vector<FolderGroup> folders;
  std::map<std::u16string, std::size_t> sent;  // each folder's programs
  for (int f = 0; f < 8; ++f) {
    const std::u16string folder = u"C:\\Program Files\\Suite " + std::u16string(f + 1, u'ß');
    // Gives 3, 8, 13, 0, 8, 13, 3 and 8 programs, 56 in all besides the direct one. The fourth
    // folder is empty but has 3 unreadable entries and 1 folder met again, so its mark must travel
    // although no program follows it.
    const std::size_t count = f == 3 ? 0 : 3 + 5 * (f % 3);
    folders.push_back(FolderGroup{folder, static_cast<std::size_t>(f), paths.size(), count,
                                  static_cast<std::size_t>(f % 2)});
    sent[folder] = count;
    for (std::size_t i = 0; i < count; ++i) {
      paths.push_back(folder + u"\\part " + std::u16string(i % 7 + 1, u'ж') + u"\\tool" +
                      std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u".exe");
    }
  }
  // Small steps move the cut through many positions: within a folder, between two folders and just
  // after a mark. Even the longest mark with its longest program needs only 64 + 43 + 57 = 164
  // units, so at 300 nothing may be left out.
  for (std::size_t limit = 300; limit <= 2100; limit += 45) {
    const WorkerBatches result =
        BatchWorkerParameters(kOwn, ShellDrop{u"block", paths, true}, limit, {}, folders);
    EXPECT_TRUE(result.left_out.empty()) << limit;
    EXPECT_TRUE(result.folders_left_out.empty()) << limit;
    ASSERT_GE(result.batches.size(), 2u) << limit;
    Paths carried;
    std::map<std::u16string, std::size_t> found;
    std::map<std::u16string, std::size_t> unreadable;
    std::map<std::u16string, std::size_t> again;
    for (std::size_t b = 0; b < result.batches.size(); ++b) {
      const WorkerBatch& batch = result.batches[b];
      EXPECT_LE(CommandLine(batch.parameters).size(), limit) << limit << " run " << b;
      const std::optional<WorkerCommand> command =
          ParseWorkerCommand(SplitCommandLine(CommandLine(batch.parameters).c_str(), kOwn));
      ASSERT_TRUE(command.has_value()) << limit << " run " << b;
      EXPECT_EQ(command->folders, batch.folders) << limit << " run " << b;
      carried.insert(carried.end(), command->paths.begin(), command->paths.end());
      for (const FolderGroup& group : command->folders) {
        // Counted once, in the run whose mark comes first.
        if (found.count(group.folder) != 0) {
          EXPECT_EQ(group.unreadable, 0u) << limit;
          EXPECT_EQ(group.again, 0u) << limit;
        }
        // The bracket operator makes an entry even when the count is 0. The empty folder therefore
        // appears in found only if its mark arrived, and comparing found with sent would fail
        // without it.
        found[group.folder] += group.count;
        unreadable[group.folder] += group.unreadable;
        again[group.folder] += group.again;
        for (std::size_t i = group.first; i < group.first + group.count; ++i) {
          // The added backslash matters because each folder's name is a prefix of the next one's:
          // without it a program of the second folder would pass as one of the first.
          EXPECT_EQ(command->paths[i].rfind(group.folder + u"\\", 0), 0u) << limit << " run " << b;
        }
        // A mark without programs is an empty folder's.
        if (group.count == 0) {
          EXPECT_EQ(sent[group.folder], 0u) << limit << " run " << b;
        }
      }
      // A following run goes on with its folder's mark first.
      if (b > 0 && !command->paths.empty() && command->paths[0] != paths[0]) {
        ASSERT_FALSE(command->folders.empty()) << limit << " run " << b;
        // A first of 0 means that the mark stands before the run's first program; a larger value
        // would leave programs at the head with no folder.
        EXPECT_EQ(command->folders[0].first, 0u) << limit << " run " << b;
      }
    }
    EXPECT_EQ(carried, paths) << limit;
    EXPECT_EQ(found, sent) << limit;
    for (const FolderGroup& folder : folders) {
      // Sums over all runs must give the original counts: a mark repeated with its old count would
      // make them too large, a lost one too small.
      EXPECT_EQ(unreadable[folder.folder], folder.unreadable) << limit;
      EXPECT_EQ(again[folder.folder], folder.again) << limit;
    }
  }
}

// A folder that cannot travel takes its programs with it.
TEST(BatchWorkerParameters, AFolderThatCannotTravelIsLeftOutWithItsPrograms) {
  const Paths paths = {u"C:\\a.exe", u"C:\\Say \"hi\"\\b.exe", u"C:\\ok\\c.exe"};
  const std::vector<FolderGroup> folders = {{u"C:\\Say \"hi\"", 0, 1, 1}, {u"C:\\ok", 0, 2, 1}};
  const WorkerBatches result =
      BatchWorkerParameters(kOwn, ShellDrop{u"block", paths, true}, 32766, {}, folders);
  // This is an index into folders, while the 1 below is an index into paths, the program found in
  // that folder. The direct program and the second folder are still carried, so one folder held
  // back does not end the run.
  EXPECT_EQ(result.folders_left_out, std::vector<std::size_t>{0});
  EXPECT_EQ(result.left_out, std::vector<std::size_t>{1});
  ASSERT_EQ(result.batches.size(), 1u);
  EXPECT_EQ(result.batches[0].parameters,
            u"worker block \"C:\\a.exe\" \"tree 0|C:\\ok\" \"C:\\ok\\c.exe\"");
}

}  // namespace
