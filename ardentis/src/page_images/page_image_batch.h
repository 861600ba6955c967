#pragma once

// What a batch of page images is made of: each file's answer, the helpers'
// settings and the calls that report progress. Shared by the roads that make
// them (page_image_job.h, page_image_helpers.h, page_image_here.h).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/input_file.h"
#include "run/stoppable_read.h"
#include "texts/page_image_problem.h"

namespace ardentis {

// Pages a helper took and did not deliver, because it died, overran the
// time limit, passed its memory cap or answered garbage.
struct PageImageLoss {
  std::vector<int> pages;  // from 0
  PageImageProblem why;
};

struct PageImagesOfFile {
  std::string file;
  // Its place in the batch, from 0.
  std::size_t place = 0;
  // One entry per page in page order; "" for a page without an image.
  std::vector<std::string> images;
  // Why a page has no image: (page index from 0, reason).
  std::vector<std::pair<int, PageImageProblem>> pageFailures;
  std::vector<PageImageLoss> losses;
  // Set when the file as a whole failed (unreadable, not a regular file, not
  // openable by the rasteriser); images is empty then.
  std::optional<PageImageProblem> error;
  // Set when the batch was stopped before this file was done.
  bool cancelled = false;
  // What the images were made from: the identity of the very descriptor its
  // bytes were read from (no path looked up again), so what a record holds
  // is what was rendered. None when the file was never read. A file written
  // while it was read gets an identity no file has (inode 0).
  std::optional<FileIdentity> madeFrom;

  // The file opens only with a password.
  bool needsPassword() const { return error && error->kind == PageImageProblemKind::needsPassword; }
};

// Helpers at most by default: past this many, pages came no faster on an
// 8-core machine (bench/impose/impose-run, see the README), while each
// helper's CPU time per page grew.
inline constexpr int kMostPageImageHelpers = 4;
// Below this many usable CPUs the pages render in this process.
inline constexpr int kPageImageHelpersFromCpus = 4;

struct PageImageHelperSettings {
  // The helper program; "" for kPageImageHelperProgram beside this program
  // (or beside the library holding this code).
  std::string program;
  // Helpers at once; 0 for the default (none below kPageImageHelpersFromCpus
  // usable CPUs, else one per usable CPU up to kMostPageImageHelpers);
  // negative for none.
  int count = 0;
  std::chrono::milliseconds pageTimeLimit{60'000};
  std::chrono::milliseconds startTimeLimit{10'000};
  // Memory of all helpers together: the files they map, each counted once,
  // and their own resident memory, half of it each. A file is sealed for
  // them only when it fits beside those held (else it waits for one to
  // end), and one larger than that half is made in this process; past their
  // own half the helper with the most memory is ended. 0 for half the
  // memory this process may use. Each helper's address space is capped at
  // twice this plus the largest file (not in sanitizer builds, whose shadow
  // memory needs terabytes of it).
  std::size_t memoryCap = 0;
};

// The helpers the settings ask for (-1: none), and the memory cap in force.
int pageImageHelperCount(const PageImageHelperSettings& settings);
std::size_t pageImageHelperMemory(const PageImageHelperSettings& settings);

enum class InProcessReason {
  fewCores,
  helperDidNotStart,   // no helper started, or none could be started any more
  tooLargeForHelpers,  // one file; the others still go to helpers
};

struct PageImageCalls {
  // Once set, rendering stops (helpers are ended at once); files not
  // reached are left out of the answer, files begun are in it marked
  // cancelled, with what was written listed for deleting.
  const std::atomic<bool>* cancel = nullptr;
  // After each file, in the order given, once per file on either road.
  std::function<void(const PageImagesOfFile&)> onFile;
  // After each page: the file's place in the batch, pages done, pages in all.
  std::function<void(int file, int done, int pages)> onPage;
  // When pages are rendered in this process: once for the batch (the rest
  // of it) with the CPUs (fewCores) or why no helper could take them, or once
  // per file too large for the helpers.
  std::function<void(InProcessReason, const PageImageProblem& why)> onInProcess;
  PageImageHelperSettings helpers;
  // How a file's bytes are read, a step at a time; ::read when none. Tests
  // hand in a slow one.
  ReadStep read;
};

// The files' reads of a batch: stopped by its cancel flag.
ReadSteps readStepsOf(const PageImageCalls& calls);

}  // namespace ardentis
