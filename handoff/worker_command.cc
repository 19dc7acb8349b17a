#include "handoff/worker_command.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "handoff/queued_signal.h"

namespace {

constexpr char16_t kRefusalMark = u'|';

struct Refusal {
  PathEnd end;
  const char16_t* word;
};
constexpr Refusal kRefusals[] = {
    {PathEnd::kRefusedFolder, u"folder"},
    {PathEnd::kRefusedLink, u"link"},
    {PathEnd::kRefusedMissing, u"missing"},
    {PathEnd::kRefusedNotProgram, u"notprogram"},
    {PathEnd::kRefusedShortcut, u"shortcut"},
    {PathEnd::kRefusedUnreadable, u"unreadable"},
};

// A quote would end the quoting early; a NUL would end the command line.
bool CanBeQuoted(std::u16string_view text) {
  return text.find(u'"') == std::u16string_view::npos &&
         text.find(u'\0') == std::u16string_view::npos;
}

// " \"<text>\"": a blank, the text and two quotes.
std::size_t QuotedLength(std::u16string_view text) { return text.size() + 3; }

std::u16string& AppendQuoted(std::u16string& parameters, std::u16string_view text) {
  return parameters.append(u" \"").append(text).append(1, u'"');
}

constexpr std::u16string_view kFolderWord = u"tree ";
constexpr std::size_t kNoFolder = static_cast<std::size_t>(-1);

// "tree <unreadable>|<folder>", or "tree <unreadable> <again>|<folder>"
// when again is not 0; a mark repeated at the head of a run carries 0.
std::u16string FolderMark(const FolderGroup& folder, bool with_counts) {
  const std::size_t unreadable = with_counts ? folder.unreadable : 0;
  const std::size_t again = with_counts ? folder.again : 0;
  std::string counts = std::to_string(unreadable);
  if (again != 0) counts += ' ' + std::to_string(again);
  std::u16string mark(kFolderWord);
  mark.append(counts.begin(), counts.end());
  return mark.append(1, kRefusalMark).append(folder.folder);
}

// A count of a folder mark: decimal digits, no leading zero, at most 18 of
// them; nothing for anything else.
std::optional<std::size_t> Count(std::u16string_view digits) {
  constexpr std::size_t kMostDigits = 18;
  constexpr std::size_t kBase = 10;
  if (digits.empty() || digits.size() > kMostDigits || (digits[0] == u'0' && digits.size() > 1)) {
    return std::nullopt;
  }
  std::size_t count = 0;
  for (const char16_t digit : digits) {
    if (digit < u'0' || digit > u'9') return std::nullopt;
    count = count * kBase + static_cast<std::size_t>(digit - u'0');
  }
  return count;
}

// The group of a folder mark's word ("tree 12", "tree 12 3"; a second
// count is never 0) with its counts, its folder and range still to fill in;
// nothing for any other word.
std::optional<FolderGroup> FolderCounts(std::u16string_view word) {
  if (word.substr(0, kFolderWord.size()) != kFolderWord) return std::nullopt;
  const std::u16string_view counts = word.substr(kFolderWord.size());
  const std::size_t blank = counts.find(u' ');
  const std::optional<std::size_t> unreadable = Count(counts.substr(0, blank));
  if (!unreadable) return std::nullopt;
  FolderGroup group;
  group.unreadable = *unreadable;
  if (blank == std::u16string_view::npos) return group;
  const std::optional<std::size_t> again = Count(counts.substr(blank + 1));
  if (!again || *again == 0) return std::nullopt;
  group.again = *again;
  return group;
}

// One argument of a run: a refused item ("<word>|<item>"), a folder's mark
// or a path.
enum class TokenKind { kRefusal, kFolder, kPath };
struct Token {
  TokenKind kind;
  std::size_t index;   // of the refusal, the folder or the path
  std::size_t folder;  // for a path: its folder, or kNoFolder
  std::u16string text;
};

// A selection cut into runs: its arguments in travel order first, then the
// runs filled with them.
struct Batching {
  std::u16string head;      // worker <verb>
  std::size_t head_length;  // of "<own_path>" and head
  std::size_t limit;
  const std::vector<FolderGroup>& folders;
  std::vector<Token> tokens{};
  WorkerBatches result{};
  WorkerBatch batch{};
  std::size_t length = 0;
  bool empty = true;

  bool Fits(std::size_t more) const { return length + more <= limit; }

  void AddRefusals(const std::vector<PathOutcome>& refused) {
    for (std::size_t i = 0; i < refused.size(); ++i) {
      const char16_t* word = RefusalWord(refused[i].end);
      const std::u16string& item = refused[i].path;
      std::u16string text = word == nullptr ? u"" : word + (kRefusalMark + item);
      if (word == nullptr || item.empty() || item.find(kRefusalMark) != std::u16string::npos ||
          !CanBeQuoted(text) || head_length + QuotedLength(text) > limit) {
        result.refused_left_out.push_back(i);
      } else {
        tokens.push_back(Token{TokenKind::kRefusal, i, kNoFolder, std::move(text)});
      }
    }
  }

  // Whether the folder's first mark can travel at all.
  bool MarkFits(const FolderGroup& folder) const {
    const std::u16string mark = FolderMark(folder, true);
    return !folder.folder.empty() && CanBeQuoted(mark) &&
           folder.folder.find(kRefusalMark) == std::u16string::npos &&
           head_length + QuotedLength(mark) <= limit;
  }

  // The paths, each folder's mark before the paths found in it.
  void AddPaths(const std::vector<std::u16string>& paths) {
    std::vector<std::size_t> folder_of(paths.size(), kNoFolder);
    std::vector<bool> folder_fits(folders.size(), false);
    for (std::size_t f = 0; f < folders.size(); ++f) {
      const FolderGroup& folder = folders[f];
      for (std::size_t i = folder.first; i < folder.first + folder.count && i < paths.size(); ++i) {
        folder_of[i] = f;
      }
      folder_fits[f] = MarkFits(folder);
      if (!folder_fits[f]) result.folders_left_out.push_back(f);
    }
    std::size_t next_folder = 0;
    const auto marks_up_to = [&](std::size_t path) {
      for (; next_folder < folders.size() && folders[next_folder].first <= path; ++next_folder) {
        if (!folder_fits[next_folder]) continue;
        tokens.push_back(Token{TokenKind::kFolder, next_folder, kNoFolder,
                               FolderMark(folders[next_folder], true)});
      }
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
      marks_up_to(i);
      const std::size_t folder = folder_of[i];
      // A folder's path travels after its mark (its first, with the count, or
      // repeated when it heads a run): it must fit with either.
      const std::size_t mark_length =
          folder == kNoFolder ? 0 : QuotedLength(FolderMark(folders[folder], true));
      if (!CanBeQuoted(paths[i]) || paths[i].find(kRefusalMark) != std::u16string::npos ||
          (folder != kNoFolder && !folder_fits[folder]) ||
          head_length + mark_length + QuotedLength(paths[i]) > limit) {
        result.left_out.push_back(i);
      } else {
        tokens.push_back(Token{TokenKind::kPath, i, folder, paths[i]});
      }
    }
    marks_up_to(paths.size());
  }

  void Close() {
    if (!empty) result.batches.push_back(std::move(batch));
    batch = WorkerBatch{};
    length = head_length;
    empty = true;
  }
  // Starts a new run unless the run so far has room for more units.
  void MakeRoom(std::size_t more) {
    if (!empty && !Fits(more)) Close();
  }
  void Append(const std::u16string& text) {
    if (empty) batch.parameters = head;
    empty = false;
    AppendQuoted(batch.parameters, text);
    length += QuotedLength(text);
  }
  void AppendFolder(const FolderGroup& folder, bool with_counts) {
    Append(FolderMark(folder, with_counts));
    batch.folders.push_back(FolderGroup{folder.folder, with_counts ? folder.unreadable : 0,
                                        batch.paths.size(), 0, with_counts ? folder.again : 0});
  }

  // The runs, each as full as its limit allows.
  void Fill() {
    length = head_length;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      const Token& token = tokens[t];
      if (token.kind == TokenKind::kFolder) {
        // Not at a run's end without its first path.
        const bool path_follows = t + 1 < tokens.size() &&
                                  tokens[t + 1].kind == TokenKind::kPath &&
                                  tokens[t + 1].folder == token.index;
        MakeRoom(QuotedLength(token.text) + (path_follows ? QuotedLength(tokens[t + 1].text) : 0));
        AppendFolder(folders[token.index], true);
        continue;
      }
      MakeRoom(QuotedLength(token.text));
      if (token.kind == TokenKind::kRefusal) {
        Append(token.text);
        batch.refused.push_back(token.index);
        continue;
      }
      if (empty && token.folder != kNoFolder) AppendFolder(folders[token.folder], false);
      Append(token.text);
      if (!batch.folders.empty()) ++batch.folders.back().count;
      batch.paths.push_back(token.index);
    }
    Close();
  }
};

std::optional<PathEnd> RefusalOf(std::u16string_view word) {
  const auto matches = [word](const Refusal& refusal) { return word == refusal.word; };
  const auto* const found = std::find_if(std::begin(kRefusals), std::end(kRefusals), matches);
  if (found == std::end(kRefusals)) return std::nullopt;
  return found->end;
}

}  // namespace

const char16_t* RefusalWord(PathEnd end) {
  const auto matches = [end](const Refusal& refusal) { return end == refusal.end; };
  const auto* const found = std::find_if(std::begin(kRefusals), std::end(kRefusals), matches);
  return found == std::end(kRefusals) ? nullptr : found->word;
}

std::size_t ShellCommandLineLength(std::u16string_view file, std::u16string_view parameters) {
  return file.size() + 3 + parameters.size();
}

WorkerBatches BatchWorkerParameters(std::u16string_view own_path, const ShellDrop& selection,
                                    std::size_t limit, const std::vector<PathOutcome>& refused,
                                    const std::vector<FolderGroup>& folders) {
  std::u16string head(kWorkerMode);
  head.append(1, u' ').append(selection.verb);
  const std::size_t head_length = ShellCommandLineLength(own_path, head);
  Batching batching{std::move(head), head_length, limit, folders};
  batching.AddRefusals(refused);
  batching.AddPaths(selection.paths);
  batching.Fill();
  return std::move(batching.result);
}

std::optional<WorkerCommand> ParseWorkerCommand(const ArgumentList& arguments) {
  if (ArgumentCount(arguments) < 3 || ArgumentAt(arguments, 1) != kWorkerMode) return std::nullopt;
  const std::u16string& verb = ArgumentAt(arguments, 2);
  // The removal of rules of programs that no longer exist carries paths alone.
  const bool removal = verb == u"remove";
  if (verb != u"block" && verb != u"unblock" && !removal) return std::nullopt;
  WorkerCommand command{verb, {}, {}, {}};
  std::size_t items_end = arguments.size();
  if (const std::optional<std::uint64_t> queued = QueuedId(arguments.back())) {
    command.queued = queued;
    --items_end;
  }
  if (items_end <= 3) return std::nullopt;  // no item besides it
  for (std::size_t i = 3; i < items_end; ++i) {
    const std::u16string& argument = arguments[i];
    const std::size_t mark = argument.find(kRefusalMark);
    if (mark == std::u16string::npos) {
      command.paths.push_back(argument);
      if (!command.folders.empty()) ++command.folders.back().count;
      continue;
    }
    if (removal) return std::nullopt;
    const std::u16string_view word = std::u16string_view(argument).substr(0, mark);
    const std::u16string item = argument.substr(mark + 1);
    if (item.empty() || item.find(kRefusalMark) != std::u16string::npos) return std::nullopt;
    if (std::optional<FolderGroup> group = FolderCounts(word)) {
      group->folder = item;
      group->first = command.paths.size();
      command.folders.push_back(std::move(*group));
      continue;
    }
    const std::optional<PathEnd> end = RefusalOf(word);
    if (!end || !command.folders.empty()) return std::nullopt;
    PathOutcome refusal;
    refusal.path = item;
    refusal.end = *end;
    command.refused.push_back(std::move(refusal));
  }
  return command;
}
