#pragma once

#include "ui_common/placeholder_page.h"

namespace quorvel::info_window {

// The information window's page ("legal.html"). For now it shows the window's title and the way
// back to the main window.
class InfoPage : public ui::PlaceholderPage {
public:
    using ui::PlaceholderPage::PlaceholderPage;
};

}  // namespace quorvel::info_window
