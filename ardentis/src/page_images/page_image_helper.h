#pragma once

// The page-image helper: a process of its own that renders pages for the
// program, so a file that crashes, hangs or exhausts the rasteriser costs
// only its own pages, and pages render on every core (the rasteriser works
// one page at a time per process).
//
// It serves the requests on one channel (page_image_channel.h), in order:
//   hello {parent, folder, addressSpace}  -> hello {version}
//   open + a descriptor of the file's bytes -> opened {pages} | refused {why}
//   page {index, left, top, width, height, fullWidth, fullHeight, name}
//                                          -> page {index[, error]}
//   rest                                   (no answer; the file is let go)
// where why and error are reasons as page_image_channel.h sends them.
// and ends at the channel's end of file, or with its parent.

namespace ardentis {

inline constexpr int kPageImageHelperVersion = 2;
inline constexpr const char* kPageImageHelperProgram = "ardentis-page-images";

// Serves the channel on `fd` until it ends; answers the exit code.
int servePageImages(int fd);

// What a helper does at its hello, before any file reaches it: it ends with
// `parent` (and at once when that is no longer its parent), gains no
// privileges and drops every capability, so a file that takes it over cannot
// reach into the program (a helper of root included).
void bindPageImageHelper(long long parent);

}  // namespace ardentis
