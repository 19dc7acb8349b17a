/*
 * Packs a selection into as few worker command lines as a length limit allows, and reads such a
 * line back on the worker's side. BatchWorkerParameters turns each item that can be carried into a
 * quoted token, refused items before paths, and fills runs in that order. ParseWorkerCommand sorts
 * the arguments back into paths and refused items by looking for the mark. Both directions use one
 * word table, so a word written by one is known to the other.
 */
#include "shell/worker_command.h"

#include <algorithm>
#include <iterator>

namespace {

// A vertical bar cannot stand in a Windows file name, so an argument that holds one is read as a
// refused item, not as a path.
constexpr char16_t kRefusalMark = u'|';

struct Refusal {
  PathEnd end;
  const char16_t* word;
};
constexpr Refusal kRefusals[] = {
    {PathEnd::kRefusedFolder, u"folder"},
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

// Must add exactly QuotedLength(text) units, since the batching adds up lengths without measuring
// the string.
std::u16string& AppendQuoted(std::u16string& parameters, std::u16string_view text) {
  return parameters.append(u" \"").append(text).append(1, u'"');
}

// One argument of a run: a refused item ("<word>|<item>") or a path.
struct Token {
  bool is_refusal;
  // A position in refused if is_refusal is set, else in the selection's paths.
  std::size_t index;
  std::u16string text;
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
                                    std::size_t limit, const std::vector<PathOutcome>& refused) {
  std::u16string head(kWorkerMode);
  head.append(1, u' ').append(selection.verb);
  const std::size_t head_length = ShellCommandLineLength(own_path, head);

  WorkerBatches result;
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < refused.size(); ++i) {
    const char16_t* word = RefusalWord(refused[i].end);
    const std::u16string& item = refused[i].path;
    // The inner brackets matter: word + kRefusalMark alone would be pointer arithmetic, not
    // joining.
    std::u16string text = word == nullptr ? u"" : word + (kRefusalMark + item);
    // The parser rejects the whole line for an empty item or a second mark, so such an item must
    // stay out of the runs.
    if (word == nullptr || item.empty() || item.find(kRefusalMark) != std::u16string::npos ||
        !CanBeQuoted(text) || head_length + QuotedLength(text) > limit) {
      result.refused_left_out.push_back(i);
    } else {
      tokens.push_back(Token{true, i, std::move(text)});
    }
  }
  for (std::size_t i = 0; i < selection.paths.size(); ++i) {
    const std::u16string& path = selection.paths[i];
    if (!CanBeQuoted(path) || path.find(kRefusalMark) != std::u16string::npos ||
        head_length + QuotedLength(path) > limit) {
      result.left_out.push_back(i);
    } else {
      tokens.push_back(Token{false, i, path});
    }
  }

  WorkerBatch batch;
  std::size_t length = head_length;
  bool empty = true;
  for (const Token& token : tokens) {
    // A token that does not fit beside the head alone was left out above, so the first one of a
    // run needs no check. With a head of 64 units, a limit of 99 and texts of 15, the first token
    // makes 82; the second would make 100 and opens a new run.
    if (!empty && length + QuotedLength(token.text) > limit) {
      result.batches.push_back(std::move(batch));
      batch = WorkerBatch{};
      length = head_length;
      empty = true;
    }
    if (empty) batch.parameters = head;
    empty = false;
    AppendQuoted(batch.parameters, token.text);
    (token.is_refusal ? batch.refused : batch.paths).push_back(token.index);
    length += QuotedLength(token.text);
  }
  if (!empty) result.batches.push_back(std::move(batch));
  return result;
}

std::optional<WorkerCommand> ParseWorkerCommand(const ArgumentList& arguments) {
  if (ArgumentCount(arguments) < 3 || ArgumentAt(arguments, 1) != kWorkerMode) return std::nullopt;
  const std::u16string& verb = ArgumentAt(arguments, 2);
  if (verb != u"block" && verb != u"unblock") return std::nullopt;
  WorkerCommand command{verb, {}, {}};
  for (std::size_t i = 3; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    const std::size_t mark = argument.find(kRefusalMark);
    if (mark == std::u16string::npos) {
      command.paths.push_back(argument);
      continue;
    }
    // One unknown word voids the whole command line, so no path of a half-understood line is acted
    // on.
    const std::optional<PathEnd> end = RefusalOf(std::u16string_view(argument).substr(0, mark));
    const std::u16string item = argument.substr(mark + 1);
    if (!end || item.empty() || item.find(kRefusalMark) != std::u16string::npos) {
      return std::nullopt;
    }
    PathOutcome refusal;
    refusal.path = item;
    refusal.end = *end;
    command.refused.push_back(std::move(refusal));
  }
  return command;
}
