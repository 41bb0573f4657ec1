/*
 * Turns off the label's own link opening and sends every activated link, by mouse or keyboard,
 * through the opener and its link rules.
 */
#include "ui_common/label_links.h"

#include <QLabel>

namespace quorvel::ui {

void routeLabelLinks(QLabel* label, host::UrlOpener& opener) {
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(label->textInteractionFlags() | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    // The slot captures `opener` by reference, so the opener must outlive the label.
    QObject::connect(label, &QLabel::linkActivated, label, [&opener](const QString& link) {
        host::openExternalLink(opener, QUrl(link));
    });
}

}  // namespace quorvel::ui
