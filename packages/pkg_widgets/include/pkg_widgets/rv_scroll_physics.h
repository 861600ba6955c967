#pragma once

namespace pkg_widgets {

// How a scroll view answers a drag past its ends: clamping stops at the end,
// bouncing lets the content follow the pointer a little and springs back.
enum class RVScrollPhysics { clamping, bouncing };

}  // namespace pkg_widgets
