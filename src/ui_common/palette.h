#pragma once

#include <QColor>

// The brand colours every window shares.
namespace quorvel::ui::palette {

// #14b8a6
inline QColor accent() {
    return QColor(0x14, 0xb8, 0xa6);
}

// #0f766e
inline QColor accentDeep() {
    return QColor(0x0f, 0x76, 0x6e);
}

// The empty part of a progress bar: #e2e8f0 on light surfaces, #334155 on dark ones.
inline QColor track(bool dark = false) {
    return dark ? QColor(0x33, 0x41, 0x55) : QColor(0xe2, 0xe8, 0xf0);
}

}  // namespace quorvel::ui::palette
