#include "pkg_core/process_memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pkg_core {

void keepImageBuffersForReuse() {
#if defined(__GLIBC__)
  // Page images up to A4 at 2 px/pt come from the heap and stay there; the
  // heap top is trimmed only past several pages in flight. Larger buffers
  // (whole input files, for instance) are mapped and go back when freed.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

void releaseFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace pkg_core
