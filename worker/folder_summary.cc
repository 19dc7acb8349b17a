/*
 * Builds the paragraph from the sentence on programs found, then appends the outcome counts in a
 * fixed order, leaving out those that are zero.
 */
#include "worker/folder_summary.h"

#include <cstdint>

namespace {

// The sentence for count, after the text so far.
void AddSentence(const Messages& messages, std::u16string& text, std::uint32_t base_id,
                 std::size_t count) {
  if (count == 0) return;
  const std::u16string sentence = CountText(messages, base_id, count);
  // The joining goes through a message too, so the string table decides what stands between two
  // sentences. The text so far is the first insertion, which keeps the order.
  text = text.empty() ? sentence : Text(messages, IDS_SENTENCES, {text, sentence});
}

}  // namespace

std::u16string FolderParagraph(const Messages& messages, bool block, const std::u16string& folder,
                               const FolderCounts& counts) {
  // Zero found needs its own message, since AddSentence would say nothing for it and the folder
  // would go unnamed.
  std::u16string text = counts.found == 0
                            ? Text(messages, IDS_FOLDER_NONE_FOUND, {folder})
                            : CountText(messages, IDS_FOLDER_FOUND_ONE, counts.found, {folder});
  AddSentence(messages, text, block ? IDS_FOLDER_BLOCKED_ONE : IDS_FOLDER_RESTORED_ONE,
              counts.done);
  AddSentence(messages, text,
              block ? IDS_FOLDER_ALREADY_BLOCKED_ONE : IDS_FOLDER_WAS_NOT_BLOCKED_ONE,
              counts.already);
  AddSentence(messages, text, block ? IDS_FOLDER_NOT_BLOCKED_ONE : IDS_FOLDER_NOT_RESTORED_ONE,
              counts.failed);
  AddSentence(messages, text, IDS_FOLDER_CANCELLED_ONE, counts.cancelled);
  AddSentence(messages, text, IDS_FOLDER_UNREADABLE_ONE, counts.unreadable);
  AddSentence(messages, text, IDS_FOLDER_AGAIN_ONE, counts.again);
  return text;
}
