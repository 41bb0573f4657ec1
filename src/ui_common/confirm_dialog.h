#pragma once

#include "ui_common/typed_confirmation_rule.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// A modal yes/no question drawn over the current window, with an optional typed confirmation
// (the confirm button stays disabled until the user types an expected value).
//
// The dialog works on a set of widgets that live in the window, hidden until used. Opening it
// changes their texts and flags for one request and puts everything back when the request
// settles, so the next request starts from the resting texts again. The dialog performs
// nothing itself: the caller gets true when the user confirms and false for every way of
// cancelling (cancel button, Escape anywhere in the window, a press on the dimmed backdrop).
namespace quorvel::ui {

// The widgets of one dialog. overlay, cancelButton and confirmButton are required; the overlay
// is a child of the page it covers, and the page carries the class "dialog-open" while a
// request is open.
struct ConfirmDialogElements {
    QWidget* overlay = nullptr;
    QLabel* titleElement = nullptr;
    QLabel* messageElement = nullptr;
    QWidget* inputFieldElement = nullptr;  // container of the typed-confirmation field
    QLabel* inputLabelElement = nullptr;
    QLineEdit* inputElement = nullptr;
    QLabel* inputHintElement = nullptr;
    QAbstractButton* cancelButton = nullptr;
    QAbstractButton* confirmButton = nullptr;
    // The page content blurred while the dialog is open; optional. Left alone when it already
    // has a graphics effect or contains the overlay.
    QWidget* blurTarget = nullptr;
};

// Only the texts that are present replace the resting ones, and only while the dialog is open.
struct ConfirmDialogOptions {
    std::optional<QString> title{};
    std::optional<QString> message{};
    std::optional<QString> confirmLabel{};
    std::optional<QString> cancelLabel{};
    // In force only when the elements include the field container and the input.
    std::optional<TypedConfirmation> typedConfirmation{};
};

class ConfirmDialog {
public:
    using ResultCallback = std::function<void(bool confirmed)>;

    // Builds the standard element set as hidden children of `page`:
    //   confirm-overlay        the backdrop (#0b172880) covering the page, following its size
    //   confirm-box            the card in the middle
    //   confirm-title          "Confirm action"
    //   confirm-message        "Please confirm."
    //   confirm-input-field    hidden; holds confirm-input-label ("Confirmation value"),
    //                          confirm-input and confirm-input-hint (hidden)
    //   confirm-cancel-btn     "Cancel"
    //   confirm-confirm-btn    "Confirm", class "danger"
    // The overlay has the dialog role and takes its accessible name from the title.
    static ConfirmDialogElements build(QWidget* page, QWidget* blurTarget = nullptr);

    // Looks the standard element set up by object name under `root`. The overlay and both
    // buttons are required (see requireElement); the rest are taken when present.
    static ConfirmDialogElements find(QWidget* root);

    // Opens the dialog for one request; `onResult` gets the answer exactly once, after the
    // widgets are back in their resting state. Opening a dialog that is already open first
    // settles the earlier request with false. If the overlay or a button is missing the
    // request is answered false at once.
    // When the page is destroyed while the dialog is open, no answer is delivered.
    static void open(const ConfirmDialogElements& elements, const ConfirmDialogOptions& options,
                     ResultCallback onResult);

    // Whether a request is open on these elements.
    static bool isOpen(const ConfirmDialogElements& elements);
};

}  // namespace quorvel::ui
