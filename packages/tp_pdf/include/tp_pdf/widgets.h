// The page-layout layer in one include.
#pragma once

#include "tp_pdf/widgets/basic.h"
#include "tp_pdf/widgets/document.h"
#include "tp_pdf/widgets/geometry.h"
#include "tp_pdf/widgets/image.h"
#include "tp_pdf/widgets/theme.h"
#include "tp_pdf/widgets/widget.h"
