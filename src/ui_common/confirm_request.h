#pragma once

#include "ui_common/confirm_dialog.h"
#include "ui_common/typed_confirmation_rule.h"

#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

namespace quorvel::ui {

// One open request on a confirm dialog's element set: it sets the request's texts, keeps focus
// and keys inside the dialog, answers once and puts the resting texts back. Lives as a child of
// the overlay while open, so a page destroyed meanwhile takes it along.
class ConfirmRequest final : public QObject {
public:
    ConfirmRequest(const ConfirmDialogElements& elements, ConfirmDialogOptions options,
                   ConfirmDialog::ResultCallback onResult);

    // Destroyed unsettled only together with its overlay, normally while the page itself is
    // being torn down: nothing on the page may be touched then, and no answer is given.
    ~ConfirmRequest() override;

    // The request open on `overlay`, or null.
    static ConfirmRequest* of(const QWidget* overlay);

    void start();
    // Puts the widgets back at rest, then answers; later calls do nothing.
    void settle(bool confirmed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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

    static bool isTabKey(const QKeyEvent* key);
    static bool isDialogKey(const QKeyEvent* key);
    bool inThisWindow(QObject* watched) const;
    bool handleKey(QWidget* target, QKeyEvent* key);
    void trapFocus(QWidget* from, bool backwards);
    void rememberFocus();
    void takeSnapshot();
    void restoreSnapshot();
    void applyTexts();
    void prepareField();
    void showHint(const ConfirmHint& hint);
    void showOverlay();
    void hideOverlay();
    void listen();
    void validate();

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

    // Present while the typed confirmation is in force.
    std::optional<TypedConfirmationRule> m_typed;
    bool m_settled = false;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace quorvel::ui
