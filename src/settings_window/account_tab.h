#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel::settings_window {

class NewsletterSignup;

// The Account tab: the newsletter sign-up form. It holds no preferences; without a sign-up
// service the form stays as it is when submitted.
class AccountTab final : public QWidget {
    Q_OBJECT
public:
    explicit AccountTab(std::unique_ptr<NewsletterSignup> newsletter, QWidget* parent = nullptr);
    ~AccountTab() override;

private:
    void submitNewsletter();

    std::unique_ptr<NewsletterSignup> m_newsletter;
    QLineEdit* m_email = nullptr;
    QPushButton* m_subscribe = nullptr;
    QLabel* m_newsletterStatus = nullptr;
};

}  // namespace quorvel::settings_window
