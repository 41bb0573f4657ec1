#include "settings_window/account_tab.h"

#include "settings_window/newsletter_signup.h"
#include "settings_window/settings_widgets.h"
#include "ui_common/class_flag.h"
#include "ui_common/widget_kit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::settings_window {

AccountTab::AccountTab(std::unique_ptr<NewsletterSignup> newsletter, QWidget* parent)
    : QWidget(parent), m_newsletter(std::move(newsletter)) {
    QVBoxLayout* content = tabColumn(this);
    QWidget* host = this;
    auto* section = new QFrame(host);
    section->setObjectName(QStringLiteral("newsletter-signup"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(8);
    layout->addWidget(ui::makeLabel(section, "newsletter-kicker", QStringLiteral("Free Newsletter")));
    auto* heading = ui::makeLabel(section, "newsletter-heading", QStringLiteral("Get updates first"));
    ui::markHeading(heading);
    layout->addWidget(heading);
    QLabel* text = makeNote(section, "newsletter-text",
                            QStringLiteral("Subscribe to get notified when this app is updated and "
                                           "when new desktop apps launch. Unsubscribe anytime."));
    layout->addWidget(text);

    auto* form = new QWidget(section);
    form->setObjectName(QStringLiteral("newsletter-signup-form"));
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 4, 0, 0);
    formLayout->setSpacing(6);
    auto* label = ui::makeLabel(form, "newsletter-signup-email-label", QStringLiteral("Email address"));
    m_email = new QLineEdit(form);
    m_email->setObjectName(QStringLiteral("newsletter-signup-email"));
    m_email->setPlaceholderText(QStringLiteral("you@example.com"));
    m_email->setAccessibleName(QStringLiteral("Email address"));
    m_email->setProperty("required", true);
    m_email->setProperty("own-enter-key", true);
    label->setBuddy(m_email);
    m_subscribe = ui::makeButton(form, "newsletter-signup-submit-btn",
                                 QStringLiteral("Subscribe free"), "btn-primary");
    m_newsletterStatus = makeNote(form, "newsletter-signup-status");
    m_newsletterStatus->setProperty("data-tone", QStringLiteral("idle"));
    formLayout->addWidget(label);
    formLayout->addWidget(m_email);
    formLayout->addWidget(m_subscribe, 0, Qt::AlignLeft);
    formLayout->addWidget(m_newsletterStatus);
    layout->addWidget(form);
    content->addWidget(section);
    content->addStretch(1);

    connect(m_subscribe, &QPushButton::clicked, this, &AccountTab::submitNewsletter);
    connect(m_email, &QLineEdit::returnPressed, this, &AccountTab::submitNewsletter);
}

AccountTab::~AccountTab() = default;

void AccountTab::submitNewsletter() {
    if (!m_newsletter || m_newsletter->isBusy()) return;
    m_newsletter->submit(m_email->text(), [this](const NewsletterStatus& status) {
        ui::setAnnouncedText(m_newsletterStatus, status.text);
        m_newsletterStatus->setProperty("data-tone", status.tone);
        ui::setClassFlag(m_newsletterStatus, "tone-error", status.tone == QLatin1String("error"));
        ui::setClassFlag(m_newsletterStatus, "tone-success",
                         status.tone == QLatin1String("success"));
        m_subscribe->setEnabled(status.submitEnabled);
        if (status.focusField) m_email->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace quorvel::settings_window
