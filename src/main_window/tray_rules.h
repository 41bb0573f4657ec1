#pragma once

#include "main_window/main_view_model.h"

#include <QString>

// What the tray icon shows: the phase and the live countdown. No widgets.
namespace quorvel::main_window {

struct TrayView {
    enum class Icon { Ready, Sitting, Break };
    Icon icon = Icon::Ready;
    QString toolTip;          // "Ready", "Next break in MM:SS", "Break remaining: MM:SS"
    bool startBreakEnabled = false;
    bool operator==(const TrayView&) const = default;
};

TrayView presentTray(const MainViewModel& model);

}  // namespace quorvel::main_window
