#pragma once

namespace pkg_core {

// Allocator settings for a process that makes and frees page-sized images
// on several threads: freed image buffers stay with the process for reuse
// instead of being unmapped and faulted in again for the next page (which
// costs the rasteriser's thread as much as rendering). Call once at start;
// releaseFreeMemory() then gives memory back between stages.
void keepImageBuffersForReuse();

// Hands the memory freed by a finished stage back to the system, so the
// next stage (or an idle program) does not carry it.
void releaseFreeMemory();

}  // namespace pkg_core
