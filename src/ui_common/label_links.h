#pragma once

#include "host/links.h"

class QLabel;

namespace quorvel::ui {

// Makes the links of a rich-text label open through `opener` (only the addresses the link rules
// allow) instead of inside the window.
void routeLabelLinks(QLabel* label, host::UrlOpener& opener);

}  // namespace quorvel::ui
