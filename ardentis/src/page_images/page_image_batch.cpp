/*
 * Works out the helper count, memory cap and read steps a batch runs with.
 */
#include "page_images/page_image_batch.h"

#include <algorithm>

#include "pkg_core/usable_machine.h"

namespace ardentis {

int pageImageHelperCount(const PageImageHelperSettings& settings) {
  if (settings.count != 0) return settings.count;
  const int cpus = pkg_core::usableCpus();
  // Three usable CPUs give -1; 4 and 16 both give 4.
  return cpus >= kPageImageHelpersFromCpus ? std::min(cpus, kMostPageImageHelpers) : -1;
}

std::size_t pageImageHelperMemory(const PageImageHelperSettings& settings) {
  return settings.memoryCap != 0 ? settings.memoryCap
                                 : static_cast<std::size_t>(pkg_core::usableMemory() / 2);
}

ReadSteps readStepsOf(const PageImageCalls& calls) {
  ReadSteps steps;
  // The pointer is captured, so the flag must outlive the steps; without one, stop stays empty.
  if (const std::atomic<bool>* cancel = calls.cancel)
    steps.stop = [cancel] { return cancel->load(); };
  steps.read = calls.read;
  return steps;
}

}  // namespace ardentis
