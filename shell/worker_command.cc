#include "shell/worker_command.h"

namespace {

// A quote would end the quoting early; a NUL would end the command line.
bool CanBeQuoted(std::u16string_view path) {
  return path.find(u'"') == std::u16string_view::npos &&
         path.find(u'\0') == std::u16string_view::npos;
}

// " \"<path>\"": a blank, the path and two quotes.
std::size_t QuotedLength(std::u16string_view path) { return path.size() + 3; }

std::u16string& AppendQuoted(std::u16string& parameters, std::u16string_view path) {
  return parameters.append(u" \"").append(path).append(1, u'"');
}

}  // namespace

std::size_t ShellCommandLineLength(std::u16string_view file, std::u16string_view parameters) {
  return file.size() + 3 + parameters.size();
}

WorkerBatches BatchWorkerParameters(std::u16string_view own_path, const ShellDrop& selection,
                                    std::size_t limit) {
  const std::vector<std::u16string>& paths = selection.paths;
  std::u16string head(kWorkerMode);
  head.append(1, u' ').append(selection.verb);
  const std::size_t head_length = ShellCommandLineLength(own_path, head);

  WorkerBatches result;
  WorkerBatch batch;
  std::size_t length = head_length;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::u16string& path = paths[i];
    if (!CanBeQuoted(path) || head_length + QuotedLength(path) > limit) {
      result.left_out.push_back(i);
      continue;
    }
    if (!batch.paths.empty() && length + QuotedLength(path) > limit) {
      result.batches.push_back(std::move(batch));
      batch = WorkerBatch{};
      length = head_length;
    }
    if (batch.paths.empty()) batch.parameters = head;
    AppendQuoted(batch.parameters, path);
    batch.paths.push_back(i);
    length += QuotedLength(path);
  }
  if (!batch.paths.empty()) result.batches.push_back(std::move(batch));
  return result;
}

std::optional<WorkerCommand> ParseWorkerCommand(const ArgumentList& arguments) {
  if (ArgumentCount(arguments) < 3 || ArgumentAt(arguments, 1) != kWorkerMode) return std::nullopt;
  const std::u16string& verb = ArgumentAt(arguments, 2);
  if (verb != u"block" && verb != u"unblock") return std::nullopt;
  return WorkerCommand{verb, ArgumentList(arguments.begin() + 3, arguments.end()), {}};
}
