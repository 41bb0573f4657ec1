#pragma once

#include "ui_common/placeholder_page.h"

namespace quorvel::stats_window {

// The statistics window's page ("stats.html"). For now it shows the window's title and the way
// back to the main window.
class StatsPage : public ui::PlaceholderPage {
public:
    using ui::PlaceholderPage::PlaceholderPage;
};

}  // namespace quorvel::stats_window
