// The paragraph of the worker's box for one selected folder.
#ifndef VANTOREL_WORKER_FOLDER_SUMMARY_H_
#define VANTOREL_WORKER_FOLDER_SUMMARY_H_

#include <cstddef>
#include <string>

#include "texts/messages.h"

// What became of the programs found in one folder.
struct FolderCounts {
  std::size_t found = 0;       // programs found in it (this run's share)
  std::size_t done = 0;        // blocked or restored now
  std::size_t already = 0;     // already blocked, or were not blocked
  std::size_t failed = 0;      // could not be blocked or restored
  std::size_t cancelled = 0;   // left as they were by a cancel
  std::size_t unreadable = 0;  // entries in it that could not be read
  std::size_t again = 0;       // folders skipped: the search had been in them already
};

// Whole sentences in the messages' language, each with its count inserted
// once: how many programs were found in the folder (named by its full
// path), then, for those that are not zero, how many were blocked
// (restored), already were (were not blocked), could not be, were left by a
// cancel, how many entries could not be read, and how many folders were
// skipped because the search had been in them already.
std::u16string FolderParagraph(const Messages& messages, bool block, const std::u16string& folder,
                               const FolderCounts& counts);

#endif  // VANTOREL_WORKER_FOLDER_SUMMARY_H_
