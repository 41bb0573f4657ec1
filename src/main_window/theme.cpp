#include "main_window/theme.h"

#include <QStringList>

namespace quorvel::main_window::theme {

namespace {

// Light palette: near-white page, white surfaces, slate text, teal accent.
// Dark palette: deep slate page, slate surfaces, light text, the same teal accent.
// The compact timer keeps its light card in both themes. On a dark card the default timer
// colour is drawn light (displayTimerColor), so it reads well.
constexpr const char kStyleSheet[] = R"QSS(
/* ---- text ------------------------------------------------------------------------------ */

#main-root QLabel { color: #334155; background: transparent; }
#main-root[dark-surface="true"] QLabel { color: #cbd5e1; }

#main-root QLabel#sitting-headline,
#main-root QLabel#break-headline { color: #0f172a; font-weight: 700; }
#main-root QLabel#sitting-headline { font-size: 32px; }
#main-root QLabel#break-headline { font-size: 40px; }
#main-root[dark-surface="true"] QLabel#sitting-headline,
#main-root[dark-surface="true"] QLabel#break-headline { color: #f8fafc; }

#main-root QLabel#break-intro { color: #475569; font-size: 17px; }
#main-root[dark-surface="true"] QLabel#break-intro { color: #94a3b8; }

#main-root QLabel#break-tag {
    color: #0f766e; background: #ccfbf1; border-radius: 12px; padding: 4px 12px;
    font-size: 12px; font-weight: 700;
}
#main-root[dark-surface="true"] QLabel#break-tag { color: #5eead4; background: #134e4a; }

/* ---- the session warning banner ---------------------------------------------------------- */

#main-root QLabel#session-warning {
    color: #78350f; background: #fef3c7; border-bottom: 1px solid #fcd34d;
    padding: 10px 24px; font-weight: 600;
}

/* ---- timer cards --------------------------------------------------------------------------- */

#main-root QFrame#sitting-timer-card,
#main-root QFrame#break-timer-card {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #f8fafc);
    border: 1px solid #e2e8f0; border-radius: 24px;
}
#main-root[dark-surface="true"] QFrame#sitting-timer-card,
#main-root[dark-surface="true"] QFrame#break-timer-card {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1e293b, stop:1 #162032);
    border: 1px solid #334155;
}
#main-root[compact-mode="true"] QFrame#sitting-timer-card { background: transparent; border: none; }

#main-root QLabel#break-enforced-timer { font-weight: 600; }

#main-root QLabel#upcoming-break-reminder {
    color: #115e59; background: #ccfbf1; border: 1px solid #99f6e4; border-radius: 10px;
    padding: 6px 14px; font-weight: 600;
}
#main-root[compact-mode="true"] QLabel#upcoming-break-reminder {
    border-radius: 8px; padding: 2px 8px;
}

/* ---- the motivation quote ---------------------------------------------------------------- */

#main-root QLabel#break-motivation-message {
    color: #1e293b; font-size: 18px; font-style: italic;
    border-left: 4px solid #14b8a6; padding: 2px 0px 2px 16px;
}
#main-root[dark-surface="true"] QLabel#break-motivation-message { color: #e2e8f0; }
#main-root QLabel#break-motivation-attribution { color: #64748b; padding-left: 20px; }
#main-root[dark-surface="true"] QLabel#break-motivation-attribution { color: #94a3b8; }

/* ---- the guided routines section --------------------------------------------------------- */

#main-root QFrame#break-routines {
    background: #ffffff; border: 1px solid #e2e8f0; border-radius: 20px;
}
#main-root[dark-surface="true"] QFrame#break-routines { background: #1e293b; border-color: #334155; }
#main-root QLabel#break-routines-title { color: #0f172a; font-size: 19px; font-weight: 700; }
#main-root[dark-surface="true"] QLabel#break-routines-title { color: #f8fafc; }
#main-root QLabel#break-routine-status { color: #475569; }
#main-root[dark-surface="true"] QLabel#break-routine-status { color: #94a3b8; }
#main-root QLabel#break-voice-status { color: #64748b; font-size: 13px; }
#main-root QFrame#break-routine-card,
#main-root QFrame#break-routine-gate {
    background: #f8fafc; border: 1px solid #e2e8f0; border-radius: 14px;
}
#main-root[dark-surface="true"] QFrame#break-routine-card,
#main-root[dark-surface="true"] QFrame#break-routine-gate { background: #0f172a; border-color: #334155; }
#main-root QFrame#break-routines-divider { background: #e2e8f0; border: none; max-height: 1px; }
#main-root[dark-surface="true"] QFrame#break-routines-divider { background: #334155; }
#main-root QFrame#break-routine-card[is-complete-pulse="true"] {
    background: #ecfdf5; border: 2px solid #10b981;
}
#main-root[dark-surface="true"] QFrame#break-routine-card[is-complete-pulse="true"] {
    background: #064e3b; border: 2px solid #34d399;
}
#main-root QLabel#break-routine-title { color: #0f172a; font-size: 18px; font-weight: 700; }
#main-root[dark-surface="true"] QLabel#break-routine-title { color: #f8fafc; }
#main-root QLabel#break-routine-meta {
    color: #0f766e; font-size: 12px; font-weight: 700; text-transform: uppercase;
}
#main-root[dark-surface="true"] QLabel#break-routine-meta { color: #5eead4; }
#main-root QLabel#break-routine-summary { color: #334155; }
#main-root[dark-surface="true"] QLabel#break-routine-summary { color: #cbd5e1; }
#main-root QLabel#break-routine-image-position { color: #64748b; font-size: 12px; }
#main-root QLabel#break-routine-progress { color: #475569; font-size: 13px; }
#main-root[dark-surface="true"] QLabel#break-routine-progress { color: #94a3b8; }
#main-root QFrame#break-routine-card[is-complete-pulse="true"] QLabel#break-routine-progress {
    font-weight: 700; color: #047857;
}
#main-root[dark-surface="true"] QFrame#break-routine-card[is-complete-pulse="true"] QLabel#break-routine-progress {
    color: #6ee7b7;
}
#main-root QFrame[break-routine-step-item="true"] {
    background: #ffffff; border: 1px solid #e2e8f0; border-radius: 10px;
}
#main-root[dark-surface="true"] QFrame[break-routine-step-item="true"] {
    background: #1e293b; border-color: #334155;
}
#main-root QFrame[break-routine-step-item="true"][is-checked="true"] {
    background: #f0fdfa; border-color: #99f6e4;
}
#main-root[dark-surface="true"] QFrame[break-routine-step-item="true"][is-checked="true"] {
    background: #134e4a; border-color: #0f766e;
}
#main-root QFrame[break-routine-step-item="true"][is-pulse="true"] {
    background: #ccfbf1; border: 2px solid #14b8a6;
}
#main-root[dark-surface="true"] QFrame[break-routine-step-item="true"][is-pulse="true"] {
    background: #115e59; border: 2px solid #2dd4bf;
}
#main-root QLabel[break-routine-step-text="true"] { color: #0f172a; }
#main-root[dark-surface="true"] QLabel[break-routine-step-text="true"] { color: #e2e8f0; }
#main-root QFrame[is-checked="true"] QLabel[break-routine-step-text="true"] { color: #475569; }
#main-root[dark-surface="true"] QFrame[is-checked="true"] QLabel[break-routine-step-text="true"] {
    color: #94a3b8;
}
#main-root QLabel[break-routine-step-timer-hint="true"] { color: #64748b; font-size: 12px; }
#main-root[dark-surface="true"] QLabel[break-routine-step-timer-hint="true"] { color: #94a3b8; }
#main-root QCheckBox::indicator {
    width: 18px; height: 18px; border-radius: 5px;
    background: #ffffff; border: 1.5px solid #94a3b8;
}
#main-root QCheckBox::indicator:hover { border-color: #14b8a6; }
#main-root QCheckBox::indicator:checked {
    background: #0f766e; border-color: #0f766e; image: url(:/images/ui/check-light.svg);
}
#main-root QCheckBox::indicator:disabled { background: #f1f5f9; border-color: #cbd5e1; }
#main-root QCheckBox::indicator:checked:disabled { background: #5eead4; border-color: #5eead4; }
#main-root[dark-surface="true"] QCheckBox::indicator { background: #0f172a; border-color: #64748b; }
#main-root[dark-surface="true"] QCheckBox::indicator:hover { border-color: #2dd4bf; }
#main-root[dark-surface="true"] QCheckBox::indicator:checked {
    background: #2dd4bf; border-color: #2dd4bf; image: url(:/images/ui/check-dark.svg);
}
#main-root[dark-surface="true"] QCheckBox::indicator:disabled { background: #1e293b; border-color: #334155; }
#main-root[dark-surface="true"] QCheckBox::indicator:checked:disabled {
    background: #115e59; border-color: #115e59;
}
#main-root QLabel#break-routine-gate-status { color: #9a3412; font-weight: 600; }
#main-root[dark-surface="true"] QLabel#break-routine-gate-status { color: #fdba74; }

/* ---- buttons ----------------------------------------------------------------------------- */

/* Keyboard focus is shown by one ring drawn around the control (ui::FocusRing), never by a
   border that would change the control's size. */
#main-root QPushButton {
    border-radius: 12px; padding: 10px 18px; font-weight: 600;
    color: #0f172a; background: #ffffff; border: 1px solid #cbd5e1; outline: none;
}
#main-root QCheckBox { outline: none; }

#main-root QPushButton[btn-primary="true"] {
    color: #ffffff; border: 1px solid #0f766e;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #14b8a6, stop:1 #0f766e);
}
#main-root QPushButton[btn-primary="true"]:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #0d9488, stop:1 #115e59);
}
#main-root QPushButton[btn-primary="true"]:pressed { background: #115e59; }
#main-root QPushButton[btn-primary="true"]:disabled {
    color: #64748b; background: #e2e8f0; border: 1px solid #e2e8f0;
}
#main-root[dark-surface="true"] QPushButton[btn-primary="true"]:disabled {
    color: #94a3b8; background: #1e293b; border: 1px solid #334155;
}

#main-root QPushButton[btn-secondary="true"] { color: #0f172a; background: #ffffff; border: 1px solid #cbd5e1; }
#main-root QPushButton[btn-secondary="true"]:hover { background: #f0fdfa; border-color: #14b8a6; }
#main-root QPushButton[btn-secondary="true"]:pressed { background: #ccfbf1; }
#main-root[dark-surface="true"] QPushButton[btn-secondary="true"] {
    color: #e2e8f0; background: #1e293b; border: 1px solid #334155;
}
#main-root[dark-surface="true"] QPushButton[btn-secondary="true"]:hover { background: #134e4a; border-color: #14b8a6; }

#main-root QPushButton[btn-danger="true"] { color: #b91c1c; background: #ffffff; border: 1px solid #fecaca; }
#main-root QPushButton[btn-danger="true"]:hover { background: #fef2f2; border-color: #f87171; }
#main-root QPushButton[btn-danger="true"][is-holding="true"] {
    color: #ffffff; background: #dc2626; border: 1px solid #b91c1c;
}
#main-root QPushButton[btn-danger="true"]:disabled { color: #94a3b8; background: #f1f5f9; border-color: #e2e8f0; }
#main-root[dark-surface="true"] QPushButton[btn-danger="true"] {
    color: #fca5a5; background: #1e293b; border: 1px solid #7f1d1d;
}
#main-root[dark-surface="true"] QPushButton[btn-danger="true"]:hover { background: #450a0a; border-color: #f87171; }
#main-root[dark-surface="true"] QPushButton[btn-danger="true"][is-holding="true"] {
    color: #ffffff; background: #dc2626; border: 1px solid #f87171;
}
#main-root[dark-surface="true"] QPushButton[btn-danger="true"]:disabled {
    color: #64748b; background: #1e293b; border-color: #334155;
}

#main-root QPushButton[btn-ghost="true"] {
    color: #334155; background: #ffffff; border: 1px solid #e2e8f0; border-radius: 10px;
    padding: 6px 14px; font-size: 13px;
}
#main-root QPushButton[btn-ghost="true"]:hover { color: #0f766e; border-color: #14b8a6; background: #f0fdfa; }
#main-root[dark-surface="true"] QPushButton[btn-ghost="true"] {
    color: #cbd5e1; background: #1e293b; border: 1px solid #334155;
}
#main-root[dark-surface="true"] QPushButton[btn-ghost="true"]:hover { color: #5eead4; border-color: #14b8a6; background: #134e4a; }
#main-root QPushButton#open-settings-btn { font-size: 17px; padding: 3px 10px; }

#main-root QPushButton[btn-link="true"] {
    color: #64748b; background: transparent; border: 1px solid transparent; border-radius: 6px;
    padding: 3px 8px; font-weight: 500; font-size: 13px;
}
#main-root QPushButton[btn-link="true"]:hover { color: #0f766e; text-decoration: underline; }
#main-root[dark-surface="true"] QPushButton[btn-link="true"] { color: #94a3b8; }
#main-root[dark-surface="true"] QPushButton[btn-link="true"]:hover { color: #5eead4; }
#main-root QLabel[footer-dot="true"] { color: #cbd5e1; }
#main-root[dark-surface="true"] QLabel[footer-dot="true"] { color: #475569; }

#main-root QPushButton[btn-chip="true"] {
    color: #0f172a; background: #ffffff; border: 1px solid #cbd5e1; border-radius: 16px;
    padding: 8px 16px;
}
#main-root QPushButton[btn-chip="true"]:hover { border-color: #14b8a6; background: #f0fdfa; }
#main-root QPushButton[btn-chip="true"][is-active="true"] {
    color: #ffffff; background: #0f766e; border: 1px solid #0f766e;
}
#main-root[dark-surface="true"] QPushButton[btn-chip="true"] {
    color: #e2e8f0; background: #0f172a; border: 1px solid #334155;
}
#main-root[dark-surface="true"] QPushButton[btn-chip="true"]:hover { border-color: #14b8a6; background: #134e4a; }
#main-root[dark-surface="true"] QPushButton[btn-chip="true"][is-active="true"] {
    color: #042f2e; background: #2dd4bf; border: 1px solid #2dd4bf;
}

#main-root QPushButton[break-routine-step-timer-btn="true"],
#main-root QPushButton#break-routine-image-prev-btn,
#main-root QPushButton#break-routine-image-next-btn {
    padding: 5px 12px; font-size: 13px; border-radius: 9px;
}
#main-root QPushButton[btn-secondary="true"]:disabled { color: #94a3b8; background: #f8fafc; border-color: #e2e8f0; }
#main-root[dark-surface="true"] QPushButton[btn-secondary="true"]:disabled {
    color: #64748b; background: #0f172a; border-color: #1e293b;
}
#main-root QPushButton#resume-btn { font-size: 17px; padding: 14px 32px; border-radius: 14px; }
#main-root QWidget#main-actions QPushButton { padding: 12px 22px; }

/* ---- the quit confirmation ----------------------------------------------------------------- */

#main-root QFrame#quit-confirm-dialog {
    background: #ffffff; border: 1px solid #e2e8f0; border-radius: 16px;
}
#main-root[dark-surface="true"] QFrame#quit-confirm-dialog { background: #1e293b; border-color: #334155; }
#main-root QLabel#quit-confirm-title { color: #0f172a; font-size: 19px; font-weight: 700; }
#main-root[dark-surface="true"] QLabel#quit-confirm-title { color: #f8fafc; }
#main-root QPushButton[danger="true"] { color: #ffffff; background: #dc2626; border: 1px solid #b91c1c; }
#main-root QPushButton[danger="true"]:hover { background: #b91c1c; }
#main-root QLineEdit {
    border: 1px solid #cbd5e1; border-radius: 8px; padding: 6px 10px; background: #ffffff; color: #0f172a;
}
#main-root[dark-surface="true"] QLineEdit { border-color: #334155; background: #0f172a; color: #e2e8f0; }

/* ---- scrolling on the break screen ---------------------------------------------------------- */

#main-root QScrollArea#break-scroll { background: transparent; border: none; }
#main-root QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px; }
#main-root QScrollBar::handle:vertical { background: #cbd5e1; border-radius: 3px; min-height: 32px; }
#main-root[dark-surface="true"] QScrollBar::handle:vertical { background: #334155; }
#main-root QScrollBar::add-line:vertical, #main-root QScrollBar::sub-line:vertical { height: 0px; }
#main-root QScrollBar::add-page:vertical, #main-root QScrollBar::sub-page:vertical { background: transparent; }
)QSS";

}  // namespace

QFont baseFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Segoe UI"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(kBaseFontPx);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QString mainWindowStyleSheet() {
    return QString::fromUtf8(kStyleSheet);
}

Backdrop sittingBackdrop(bool dark) {
    return dark ? Backdrop{QColor(0x0f, 0x17, 0x2a), QColor(0x0f, 0x17, 0x2a)}
                : Backdrop{QColor(0xf5, 0xf7, 0xfa), QColor(0xf5, 0xf7, 0xfa)};
}

Backdrop breakBackdrop(bool dark) {
    return dark ? Backdrop{QColor(0x0f, 0x17, 0x2a), QColor(0x04, 0x2f, 0x2e)}
                : Backdrop{QColor(0xf0, 0xfd, 0xfa), QColor(0xf8, 0xfa, 0xfc)};
}

QColor compactCardFill() {
    return QColor(255, 255, 255, 236);
}

QColor compactCardBorder() {
    return QColor(15, 23, 42, 40);
}

QColor accent() {
    return QColor(0x14, 0xb8, 0xa6);
}

QColor accentDeep() {
    return QColor(0x0f, 0x76, 0x6e);
}

QString fallbackTimerColor() {
    return QStringLiteral("#111827");
}

QString displayTimerColor(const QString& stored, bool darkSurface) {
    static const QString lightDefault = QStringLiteral("#111827");
    static const QString darkDefault = QStringLiteral("#f8fafc");
    const QString color = stored.toLower();
    if (darkSurface && color == lightDefault) return darkDefault;
    if (!darkSurface && color == darkDefault) return lightDefault;
    return stored;
}

}  // namespace quorvel::main_window::theme
