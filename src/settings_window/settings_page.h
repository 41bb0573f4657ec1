#pragma once

#include "ui_common/placeholder_page.h"

namespace quorvel::settings_window {

// The settings window's page ("settings.html"). For now it shows the window's title and the way
// back to the main window.
class SettingsPage : public ui::PlaceholderPage {
public:
    using ui::PlaceholderPage::PlaceholderPage;
};

}  // namespace quorvel::settings_window
