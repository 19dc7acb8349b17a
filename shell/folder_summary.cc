/*
 * Puts together the paragraph that tells how a block or restore run over a folder went.
 * FolderParagraph starts with the number of programs found and adds a sentence for each further
 * count above zero, in a fixed order. Each sentence is completed on its own, with its number
 * filled in, before it is joined to the text.
 */
#include "shell/folder_summary.h"

#include <string_view>

#include "shell/plain_text.h"

namespace {

// The sentence with "%<digit>" replaced by text.
std::u16string Inserted(std::u16string sentence, char16_t digit, const std::u16string& text) {
  // Replaces the first mark only and never searches the inserted text; a sentence without the mark
  // comes back unchanged.
  const std::size_t at = sentence.find(std::u16string{u'%', digit});
  if (at != std::u16string::npos) sentence.replace(at, 2, text);
  return sentence;
}

// The sentence for one count: the first form for 1, the second for others.
std::u16string Sentence(std::size_t count, std::u16string_view one, std::u16string_view other) {
  // Singular forms spell out their 1 and hold no "%1", so for them the insertion changes nothing.
  return Inserted(std::u16string(count == 1 ? one : other), u'1', Decimal(count));
}

void AddSentence(std::u16string& text, const std::u16string& sentence) {
  if (!text.empty()) text += u" ";
  text += sentence;
}

}  // namespace

std::u16string FolderParagraph(bool block, const std::u16string& folder,
                               const FolderCounts& counts) {
  std::u16string text;
  // The count first: a folder's name may hold "%1" itself.
  const std::u16string found =
      counts.found == 0 ? u"No programs were found in %2."
                        : Sentence(counts.found, u"1 program was found in %2.",
                                   u"%1 programs were found in %2.");
  // With the folder put in first, the form for one program, which has no "%1" of its own, would
  // have the folder's "%1" replaced by the count. From here on no insertion runs over the whole
  // text.
  text = Inserted(found, u'2', folder);
  if (counts.done > 0) {
    AddSentence(text, block ? Sentence(counts.done, u"1 of them was blocked.",
                                       u"%1 of them were blocked.")
                            : Sentence(counts.done, u"1 of them was restored.",
                                       u"%1 of them were restored."));
  }
  if (counts.already > 0) {
    AddSentence(text, block ? Sentence(counts.already, u"1 of them was already blocked.",
                                       u"%1 of them were already blocked.")
                            : Sentence(counts.already,
                                       u"1 of them was not blocked, so there was nothing to "
                                       u"restore.",
                                       u"%1 of them were not blocked, so there was nothing to "
                                       u"restore."));
  }
  if (counts.failed > 0) {
    AddSentence(text, block ? Sentence(counts.failed, u"1 of them could not be blocked.",
                                       u"%1 of them could not be blocked.")
                            : Sentence(counts.failed, u"1 of them could not be restored.",
                                       u"%1 of them could not be restored."));
  }
  // This sentence and the next read the same for blocking and restoring, so they do not depend on
  // block.
  if (counts.cancelled > 0) {
    AddSentence(text, Sentence(counts.cancelled,
                               u"1 of them was left as it was because you cancelled.",
                               u"%1 of them were left as they were because you cancelled."));
  }
  // Unreadable items are reported even when no program was found: counts of 0 found and 2
  // unreadable give two sentences.
  if (counts.unreadable > 0) {
    AddSentence(text, Sentence(counts.unreadable,
                               u"1 item in it could not be read and was skipped.",
                               u"%1 items in it could not be read and were skipped."));
  }
  return text;
}
