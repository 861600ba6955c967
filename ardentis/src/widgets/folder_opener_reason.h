// Why the desktop's folder opener did not open the output folder, in the
// window's language.
#pragma once

#include <string>

#include "platform_engine/messenger.h"
#include "texts/korvo_vantor_text.h"

namespace ardentis {

// The opener's answer names its reason; an answer without a reason this
// program knows keeps the message it came with (the system's own words).
std::string folderOpenerReason(const KorvoVantorText& texts,
                               const platform_engine::MethodResult& answer);

}  // namespace ardentis
