#include "ui_common/confirm_dialog.h"

#include "host/logging.h"
#include "ui_common/ui_logging.h"
#include "ui_common/accessible_roles.h"
#include "ui_common/class_flag.h"
#include "ui_common/require_element.h"
#include "ui_common/widget_kit.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsBlurEffect>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvel::ui {

namespace {

constexpr const char kDialogOpen[] = "dialog-open";
const QColor kBackdropColor(0x0b, 0x17, 0x28, 0x80);
constexpr qreal kBlurRadius = 4.0;
constexpr int kCardMaxWidth = 440;
constexpr int kCardMargin = 16;

QString defaultMismatchMessage() {
    return QStringLiteral("Entered value does not match.");
}

// The backdrop layer: dims the page, covers it whole and follows its size, and keeps pointer
// input from reaching the page behind.
class DialogOverlay final : public QWidget {
public:
    explicit DialogOverlay(QWidget* page) : QWidget(page) {
        setAttribute(Qt::WA_NoMousePropagation);
        if (page) {
            setGeometry(page->rect());
            page->installEventFilter(this);
        }
    }

    void setCard(QWidget* card) {
        m_card = card;
        fitCard();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        return false;
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        fitCard();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), kBackdropColor);
    }

    // Pointer input stops here: the page behind neither scrolls nor takes clicks.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    void fitCard() {
        if (!m_card) return;
        m_card->setFixedWidth(std::clamp(width() - 2 * kCardMargin, 1, kCardMaxWidth));
    }

    QPointer<QWidget> m_card;
};

// One open request on an element set. Lives as a child of the overlay while open, so a page
// destroyed meanwhile takes it along.
class OpenRequest final : public QObject {
public:
    OpenRequest(const ConfirmDialogElements& elements, ConfirmDialogOptions options,
                ConfirmDialog::ResultCallback onResult)
        : QObject(elements.overlay),
          m_overlay(elements.overlay),
          m_page(elements.overlay->parentWidget() ? elements.overlay->parentWidget()
                                                  : elements.overlay),
          m_blurTarget(elements.blurTarget),
          m_field(elements.inputFieldElement),
          m_title(elements.titleElement),
          m_message(elements.messageElement),
          m_label(elements.inputLabelElement),
          m_hint(elements.inputHintElement),
          m_input(elements.inputElement),
          m_cancel(elements.cancelButton),
          m_confirm(elements.confirmButton),
          m_options(std::move(options)),
          m_onResult(std::move(onResult)) {}

    // Destroyed unsettled only together with its overlay, normally while the page itself is
    // being torn down: nothing on the page may be touched then, and no answer is given.
    ~OpenRequest() override { qApp->removeEventFilter(this); }

    void start() {
        rememberFocus();
        takeSnapshot();
        resolveTypedConfirmation();
        applyTexts();
        prepareField();
        fitDialogButtons({m_cancel.data(), m_confirm.data()});
        showOverlay();
        (m_typed ? static_cast<QWidget*>(m_input) : m_cancel.data())
            ->setFocus(Qt::OtherFocusReason);
        listen();
        validate();
    }

    void settle(bool confirmed) {
        if (m_settled) return;
        m_settled = true;
        qApp->removeEventFilter(this);
        for (const QMetaObject::Connection& connection : std::as_const(m_connections)) {
            QObject::disconnect(connection);
        }
        m_connections.clear();

        hideOverlay();
        restoreSnapshot();

        ConfirmDialog::ResultCallback onResult = std::move(m_onResult);
        setParent(nullptr);
        deleteLater();
        if (onResult) onResult(confirmed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                // Claim Escape and Tab before any shortcut of the window sees them; the key
                // press that follows is handled below.
                if (inThisWindow(watched) && isDialogKey(static_cast<QKeyEvent*>(event))) {
                    event->accept();
                    return true;
                }
                return false;
            case QEvent::KeyPress:
                if (inThisWindow(watched)) {
                    return handleKey(static_cast<QWidget*>(watched),
                                     static_cast<QKeyEvent*>(event));
                }
                return false;
            case QEvent::MouseButtonPress:
                if (watched == m_overlay) {
                    // Presses inside the card reach the overlay only by propagation; the
                    // backdrop is where no child lies under the pointer.
                    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                    if (!m_overlay->childAt(at)) {
                        settle(false);
                        return true;
                    }
                }
                return false;
            case QEvent::Resize:
                if (watched == m_page && m_overlay && m_overlay->parentWidget() == m_page) {
                    m_overlay->setGeometry(m_page->rect());
                }
                return false;
            default:
                return false;
        }
    }

private:
    struct Snapshot {
        QString title;
        QString message;
        QString cancelText;
        QString confirmText;
        bool confirmDisabled = false;
        bool fieldHidden = true;
        QString label;
        QString inputText;
        QString placeholder;
        QString hintText;
        bool hintHidden = true;
    };

    static bool isTabKey(const QKeyEvent* key) {
        if (key->key() == Qt::Key_Backtab) return true;
        return key->key() == Qt::Key_Tab &&
               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }

    static bool isDialogKey(const QKeyEvent* key) {
        return key->key() == Qt::Key_Escape || isTabKey(key);
    }

    bool inThisWindow(QObject* watched) const {
        if (!m_overlay || !watched->isWidgetType()) return false;
        return static_cast<QWidget*>(watched)->window() == m_overlay->window();
    }

    bool handleKey(QWidget* target, QKeyEvent* key) {
        if (key->key() == Qt::Key_Escape) {
            settle(false);
            return true;
        }
        if (isTabKey(key)) {
            const bool backwards =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            trapFocus(target, backwards);
            return true;
        }
        return false;
    }

    // Tab cycles input (when the typed confirmation is shown), cancel, confirm, leaving out
    // members that are disabled or hidden; with none left, Tab does nothing.
    void trapFocus(QWidget* from, bool backwards) {
        QList<QWidget*> cycle;
        const auto consider = [&cycle](QWidget* member) {
            if (member && member->isEnabled() && member->isVisible()) cycle.append(member);
        };
        if (m_typed) consider(m_input);
        consider(m_cancel);
        consider(m_confirm);
        if (cycle.isEmpty()) return;

        const qsizetype n = cycle.size();
        const qsizetype at = cycle.indexOf(from);
        qsizetype next = 0;
        if (at < 0) {
            next = backwards ? n - 1 : 0;
        } else {
            next = (at + (backwards ? n - 1 : 1)) % n;
        }
        cycle.at(next)->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }

    void rememberFocus() {
        QWidget* focus = m_overlay->window()->focusWidget();
        if (focus && focus->focusPolicy() != Qt::NoFocus && !m_overlay->isAncestorOf(focus)) {
            m_previousFocus = focus;
        }
    }

    void takeSnapshot() {
        if (m_title) m_snapshot.title = m_title->text();
        if (m_message) m_snapshot.message = m_message->text();
        m_snapshot.cancelText = m_cancel->text();
        m_snapshot.confirmText = m_confirm->text();
        m_snapshot.confirmDisabled = m_confirm->testAttribute(Qt::WA_ForceDisabled);
        if (m_field) m_snapshot.fieldHidden = m_field->isHidden();
        if (m_label) m_snapshot.label = m_label->text();
        if (m_input) {
            m_snapshot.inputText = m_input->text();
            m_snapshot.placeholder = m_input->placeholderText();
        }
        if (m_hint) {
            m_snapshot.hintText = m_hint->text();
            m_snapshot.hintHidden = m_hint->isHidden();
        }
    }

    void restoreSnapshot() {
        if (m_title) m_title->setText(m_snapshot.title);
        if (m_message) m_message->setText(m_snapshot.message);
        if (m_cancel) m_cancel->setText(m_snapshot.cancelText);
        if (m_confirm) {
            m_confirm->setText(m_snapshot.confirmText);
            m_confirm->setEnabled(!m_snapshot.confirmDisabled);
        }
        if (m_field) m_field->setHidden(m_snapshot.fieldHidden);
        if (m_label) m_label->setText(m_snapshot.label);
        if (m_input) {
            m_input->setText(m_snapshot.inputText);
            m_input->setPlaceholderText(m_snapshot.placeholder);
        }
        if (m_hint) {
            m_hint->setText(m_snapshot.hintText);
            m_hint->setHidden(m_snapshot.hintHidden);
        }
    }

    void resolveTypedConfirmation() {
        m_typed = m_options.typedConfirmation.has_value() && m_field && m_input;
        if (!m_typed) return;
        const TypedConfirmation& typed = *m_options.typedConfirmation;
        if (typed.normalizeInput) {
            m_normalize = typed.normalizeInput;
        } else {
            m_normalize = [](const QString& value) { return value.trimmed(); };
        }
        m_expected = m_normalize(typed.expectedValue);
        m_hintText = typed.hint.value_or(QString()).trimmed();
        m_mismatchText = typed.mismatchMessage.value_or(QString()).trimmed();
        if (m_mismatchText.isEmpty()) m_mismatchText = defaultMismatchMessage();
    }

    void applyTexts() {
        if (m_title && m_options.title) m_title->setText(*m_options.title);
        if (m_message && m_options.message) m_message->setText(*m_options.message);
        if (m_options.confirmLabel) m_confirm->setText(*m_options.confirmLabel);
        if (m_options.cancelLabel) m_cancel->setText(*m_options.cancelLabel);
    }

    void prepareField() {
        if (m_typed) {
            const TypedConfirmation& typed = *m_options.typedConfirmation;
            m_field->setHidden(false);
            if (m_label && typed.label) m_label->setText(*typed.label);
            m_input->clear();
            m_input->setPlaceholderText(typed.placeholder.value_or(QString()));
            if (m_hint) {
                m_hint->setText(m_hintText);
                m_hint->setHidden(m_hintText.isEmpty());
            }
            m_confirm->setEnabled(false);
        } else {
            if (m_field) m_field->setHidden(true);
            if (m_hint) {
                m_hint->setHidden(true);
                m_hint->clear();
            }
            if (m_input) m_input->clear();
        }
    }

    void showOverlay() {
        if (m_overlay->parentWidget() == m_page) m_overlay->setGeometry(m_page->rect());
        m_overlay->raise();
        m_overlay->show();
        setClassFlag(m_page, kDialogOpen, true, true);
        if (m_blurTarget && !m_blurTarget->graphicsEffect() &&
            !m_blurTarget->isAncestorOf(m_overlay) && m_blurTarget != m_overlay) {
            auto* blur = new QGraphicsBlurEffect;
            blur->setBlurRadius(kBlurRadius);
            m_blurTarget->setGraphicsEffect(blur);
            m_blur = blur;
        }
    }

    void hideOverlay() {
        QWidget* window = m_overlay ? m_overlay->window() : nullptr;
        const bool giveBack = window && m_previousFocus && m_previousFocus->isVisible() &&
                              m_previousFocus->isEnabled() &&
                              (m_previousFocus == window || window->isAncestorOf(m_previousFocus));
        if (m_overlay) {
            // Move focus out before hiding, so it isn't handed to some other page widget.
            QWidget* focus = window->focusWidget();
            if (focus && m_overlay->isAncestorOf(focus)) {
                if (giveBack) {
                    m_previousFocus->setFocus(Qt::OtherFocusReason);
                } else {
                    focus->clearFocus();
                }
            }
            m_overlay->hide();
        }
        setClassFlag(m_page, kDialogOpen, false, true);
        if (m_blurTarget && m_blur && m_blurTarget->graphicsEffect() == m_blur) {
            m_blurTarget->setGraphicsEffect(nullptr);
        }
        if (giveBack) m_previousFocus->setFocus(Qt::OtherFocusReason);
    }

    void listen() {
        m_connections << connect(m_confirm, &QAbstractButton::clicked, this,
                                 [this] { settle(true); });
        m_connections << connect(m_cancel, &QAbstractButton::clicked, this,
                                 [this] { settle(false); });
        if (m_typed) {
            m_connections << connect(m_input, &QLineEdit::textChanged, this,
                                     [this] { validate(); });
        }
        qApp->installEventFilter(this);
    }

    void validate() {
        if (!m_typed || !m_input || !m_confirm) return;
        const QString value = m_input->text();
        const bool matches = !m_expected.isEmpty() && m_normalize(value) == m_expected;
        m_confirm->setEnabled(matches);
        if (!m_hint) return;
        if (value.trimmed().isEmpty() || matches) {
            m_hint->setText(m_hintText);
            m_hint->setHidden(m_hintText.isEmpty());
        } else {
            m_hint->setText(m_mismatchText);
            m_hint->setHidden(false);
        }
    }

    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_blurTarget;
    QPointer<QWidget> m_field;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_message;
    QPointer<QLabel> m_label;
    QPointer<QLabel> m_hint;
    QPointer<QLineEdit> m_input;
    QPointer<QAbstractButton> m_cancel;
    QPointer<QAbstractButton> m_confirm;
    ConfirmDialogOptions m_options;
    ConfirmDialog::ResultCallback m_onResult;

    Snapshot m_snapshot;
    QPointer<QWidget> m_previousFocus;
    QPointer<QGraphicsEffect> m_blur;

    bool m_typed = false;
    QString m_expected;
    std::function<QString(const QString&)> m_normalize;
    QString m_hintText;
    QString m_mismatchText;
    bool m_settled = false;
    QList<QMetaObject::Connection> m_connections;
};

OpenRequest* openRequestOf(const QWidget* overlay) {
    if (!overlay) return nullptr;
    for (QObject* child : overlay->children()) {
        if (auto* request = dynamic_cast<OpenRequest*>(child)) return request;
    }
    return nullptr;
}

QLabel* makeWrappedLabel(QWidget* parent, const char* objectName, const QString& text) {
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
    setAccessibleRole(overlay, QAccessible::Dialog);
    setAccessibleLabelledBy(overlay, QStringLiteral("confirm-title"));

    auto* card = new QFrame(overlay);
    card->setObjectName(QStringLiteral("confirm-box"));
    card->setProperty("card", true);
    card->setFrameShape(QFrame::StyledPanel);
    card->setAutoFillBackground(true);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    card->setGraphicsEffect(shadow);
    auto* overlayLayout = new QGridLayout(overlay);
    overlayLayout->addWidget(card, 0, 0, Qt::AlignCenter);
    overlay->setCard(card);

    auto* title = makeWrappedLabel(card, "confirm-title", QStringLiteral("Confirm action"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    auto* message = makeWrappedLabel(card, "confirm-message", QStringLiteral("Please confirm."));

    auto* field = new QWidget(card);
    field->setObjectName(QStringLiteral("confirm-input-field"));
    field->hide();
    auto* fieldLabel =
        makeWrappedLabel(field, "confirm-input-label", QStringLiteral("Confirmation value"));
    auto* input = new QLineEdit(field);
    input->setObjectName(QStringLiteral("confirm-input"));
    // No suggestions or automatic capitals: the value has to be typed as asked.
    input->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    fieldLabel->setBuddy(input);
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
    if (!elements.overlay || !elements.cancelButton || !elements.confirmButton) {
        qCCritical(lcUi).noquote()
            << "confirm dialog needs an overlay, a cancel and a confirm button";
        if (onResult) onResult(false);
        return;
    }
    if (OpenRequest* earlier = openRequestOf(elements.overlay)) earlier->settle(false);
    setAccessibleRole(elements.overlay, QAccessible::Dialog);
    if (elements.titleElement && !elements.titleElement->objectName().isEmpty()) {
        setAccessibleLabelledBy(elements.overlay, elements.titleElement->objectName());
    }
    auto* request = new OpenRequest(elements, options, std::move(onResult));
    request->start();
}

bool ConfirmDialog::isOpen(const ConfirmDialogElements& elements) {
    return openRequestOf(elements.overlay) != nullptr;
}

}  // namespace quorvel::ui
