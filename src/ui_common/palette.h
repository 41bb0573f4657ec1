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

// #e2e8f0: the empty part of a progress bar.
inline QColor track() {
    return QColor(0xe2, 0xe8, 0xf0);
}

}  // namespace quorvel::ui::palette
