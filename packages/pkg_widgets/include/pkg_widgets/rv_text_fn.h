#pragma once

#include <QString>
#include <functional>

namespace pkg_widgets {

// A text that depends on the language: read again at every rebuild. An empty
// function means "no text".
using RVTextFn = std::function<QString()>;

}  // namespace pkg_widgets
