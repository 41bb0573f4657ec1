/*
 * Creates, looks up and opens the widget set of the confirm dialog. build makes a hidden overlay
 * holding a card with a title, a message, a hidden typed-confirmation field and two buttons, and
 * returns them as ConfirmDialogElements; find gets the same set back by object name from an
 * existing tree. open hands the elements to a new ConfirmRequest, which is parented to the overlay
 * while it runs. Because of that, isOpen and the settling of an earlier request both find the
 * request as a child of the overlay.
 */
#include "ui_common/confirm_dialog.h"

#include "host/logging.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"
#include "ui_common/confirm_request.h"
#include "ui_common/dialog_overlay.h"
#include "ui_common/require_element.h"
#include "ui_common/ui_logging.h"
#include "ui_common/widget_kit.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

QLabel* makeWrappedLabel(QWidget* parent, const char* objectName, const QString& text) {
    // Wrapping lets a long title or message make the card taller instead of stretching it past the
    // page.
    QLabel* label = makeLabel(parent, objectName, text);
    label->setWordWrap(true);
    return label;
}

QPushButton* makeDialogButton(QWidget* parent, const char* objectName, const QString& text) {
    QPushButton* button = makeButton(parent, objectName, text);
    // Enter on the focused button activates it.
    button->setAutoDefault(true);
    return button;
}

}  // namespace

ConfirmDialogElements ConfirmDialog::build(QWidget* page, QWidget* blurTarget) {
    auto* overlay = new DialogOverlay(page);
    overlay->setObjectName(QStringLiteral("confirm-overlay"));
    overlay->hide();
    // The overlay takes its accessible name from the confirm-title label unless it has a name of
    // its own; open sets both again for element sets that come from find.
    setAccessibleRole(overlay, QAccessible::Dialog);
    setAccessibleLabelledBy(overlay, QStringLiteral("confirm-title"));

    auto* card = new QFrame(overlay);
    card->setObjectName(QStringLiteral("confirm-box"));
    // A boolean dynamic property for style sheets to select on. The card is still unpolished here,
    // so no repolish is needed.
    card->setProperty("card", true);
    card->setFrameShape(QFrame::StyledPanel);
    // The card paints its own background instead of letting the translucent backdrop show through.
    card->setAutoFillBackground(true);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    card->setGraphicsEffect(shadow);
    // With a single cell and AlignCenter, the card keeps its size hint and stays centred while the
    // overlay follows the page's size.
    auto* overlayLayout = new QGridLayout(overlay);
    overlayLayout->addWidget(card, 0, 0, Qt::AlignCenter);
    overlay->setCard(card);

    auto* title = makeWrappedLabel(card, "confirm-title", QStringLiteral("Confirm action"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Example: a 10 pt base font gives a 12 pt title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    auto* message = makeWrappedLabel(card, "confirm-message", QStringLiteral("Please confirm."));

    auto* field = new QWidget(card);
    field->setObjectName(QStringLiteral("confirm-input-field"));
    // The field stays hidden at rest; ConfirmRequest shows it only for a request that has a typed
    // confirmation.
    field->hide();
    auto* fieldLabel =
        makeWrappedLabel(field, "confirm-input-label", QStringLiteral("Confirmation value"));
    auto* input = new QLineEdit(field);
    input->setObjectName(QStringLiteral("confirm-input"));
    // No suggestions or automatic capitals: the value has to be typed as asked.
    input->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The buddy links the label to the input, so the label names the field it describes.
    fieldLabel->setBuddy(input);
    // Starts empty; a request fills it from its typed-confirmation rule.
    auto* hint = makeWrappedLabel(field, "confirm-input-hint", QString());
    hint->hide();
    auto* fieldLayout = new QVBoxLayout(field);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->setSpacing(4);
    fieldLayout->addWidget(fieldLabel);
    fieldLayout->addWidget(input);
    fieldLayout->addWidget(hint);

    auto* cancel = makeDialogButton(card, "confirm-cancel-btn", QStringLiteral("Cancel"));
    auto* confirm = makeDialogButton(card, "confirm-confirm-btn", QStringLiteral("Confirm"));
    // The "danger" flag is for style sheets; the palette below gives the red look where the style
    // paints from the palette.
    setClassFlag(confirm, "danger", true);
    // Red while it can be pressed; the disabled look stays the style's own.
    QPalette danger = confirm->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        danger.setColor(group, QPalette::Button, QColor(0xb4, 0x23, 0x18));
        danger.setColor(group, QPalette::ButtonText, Qt::white);
    }
    confirm->setPalette(danger);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The stretch pushes both buttons to the right edge, with cancel before confirm.
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 20, 24, 20);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(title);
    cardLayout->addWidget(message);
    cardLayout->addWidget(field);
    cardLayout->addLayout(buttons);

    // This is the same order trapFocus cycles through while a request is open, because the
    // request's event filter takes Tab over from Qt's own focus chain.
    QWidget::setTabOrder(input, cancel);
    QWidget::setTabOrder(cancel, confirm);

    ConfirmDialogElements elements;
    elements.overlay = overlay;
    elements.titleElement = title;
    elements.messageElement = message;
    elements.inputFieldElement = field;
    elements.inputLabelElement = fieldLabel;
    elements.inputElement = input;
    elements.inputHintElement = hint;
    elements.cancelButton = cancel;
    elements.confirmButton = confirm;
    // The blur target is not created here; it is passed through for ConfirmRequest to blur while a
    // request is open.
    elements.blurTarget = blurTarget;
    return elements;
}

ConfirmDialogElements ConfirmDialog::find(QWidget* root) {
    ConfirmDialogElements elements;
    elements.overlay = requireElement(root, QStringLiteral("confirm-overlay"));
    elements.cancelButton =
        requireElement<QAbstractButton>(root, QStringLiteral("confirm-cancel-btn"));
    elements.confirmButton =
        requireElement<QAbstractButton>(root, QStringLiteral("confirm-confirm-btn"));
    // These optional elements use findChild, which searches the whole subtree, and stay nullptr
    // when missing; every user of them checks for that.
    elements.titleElement = root->findChild<QLabel*>(QStringLiteral("confirm-title"));
    elements.messageElement = root->findChild<QLabel*>(QStringLiteral("confirm-message"));
    elements.inputFieldElement = root->findChild<QWidget*>(QStringLiteral("confirm-input-field"));
    elements.inputLabelElement = root->findChild<QLabel*>(QStringLiteral("confirm-input-label"));
    elements.inputElement = root->findChild<QLineEdit*>(QStringLiteral("confirm-input"));
    elements.inputHintElement = root->findChild<QLabel*>(QStringLiteral("confirm-input-hint"));
    return elements;
}

void ConfirmDialog::open(const ConfirmDialogElements& elements, const ConfirmDialogOptions& options,
                         ResultCallback onResult) {
    // Without the required widgets no request is created and the caller gets false at once, so its
    // callback still runs exactly once.
    if (!elements.overlay || !elements.cancelButton || !elements.confirmButton) {
        qCCritical(lcUi).noquote()
            << "confirm dialog needs an overlay, a cancel and a confirm button";
        if (onResult) onResult(false);
        return;
    }
    // The earlier request is answered false, and its callback runs synchronously here, before the
    // new request exists. settle detaches it from the overlay, so of() no longer finds it when the
    // new request is created.
    if (ConfirmRequest* earlier = ConfirmRequest::of(elements.overlay)) earlier->settle(false);
    // This is applied again for element sets from find. setAccessibleRole returns early when the
    // role is already in place.
    setAccessibleRole(elements.overlay, QAccessible::Dialog);
    if (elements.titleElement && !elements.titleElement->objectName().isEmpty()) {
        setAccessibleLabelledBy(elements.overlay, elements.titleElement->objectName());
    }
    // The request is owned by the overlay and deletes itself when it settles. If the overlay is
    // destroyed first, the request goes with it and its callback is never called.
    auto* request = new ConfirmRequest(elements, options, std::move(onResult));
    request->start();
}

bool ConfirmDialog::isOpen(const ConfirmDialogElements& elements) {
    // True from start until settle detaches the request from the overlay.
    return ConfirmRequest::of(elements.overlay) != nullptr;
}

}  // namespace quorvel::ui
