/*
 * Shows the logo page and loads the state document from StateStore when constructed. Until the
 * load answers, the page holds a default document stamped with the clock's time. A loaded document
 * gets its badges unlocked and is saved back before stateReady is emitted, so isStateReady turning
 * true means the stamped copy is in memory.
 */
#include "app/main_page.h"

#include "host/logging.h"
#include "model/achievements.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace quorvel::app {

MainPage::MainPage(host::BridgeClient bridge, const host::Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_clock(clock),
      m_store(bridge, clock, this),
      m_document(model::createDefaultStateDocument(clock.nowMs())) {
    setObjectName(QStringLiteral("app-root"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->addStretch(1);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("app-logo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/images/QuorvelLogoDark.png"))
                        .scaledToHeight(72, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    layout->addStretch(1);

    loadStateAtStart();
}

void MainPage::loadStateAtStart() {
    m_store.load([this](host::Result<session::LoadedState> loaded) {
        // On a failed load the defaults stay, m_statePath stays empty and nothing is saved. The
        // page still reports ready so start-up can go on.
        if (!loaded) {
            qCCritical(lcPersistence).noquote()
                << "state document cannot be located; running with defaults:" << loaded.error;
            m_stateReady = true;
            emit stateReady();
            return;
        }
        m_statePath = loaded.value->filePath;
        m_document = loaded.value->document;
        // Badges earned before this version knew of them are stamped now.
        model::unlockBadges(m_document.stats, m_clock.nowMs());
        m_store.save(m_statePath, m_document, [this](host::Status saved) {
            // A failed save is only logged; readiness is announced either way.
            if (!saved) qCCritical(lcPersistence).noquote() << "save failed" << saved.error;
            m_stateReady = true;
            emit stateReady();
        });
    });
}

void MainPage::paintEvent(QPaintEvent*) {
    // The window has a transparent background (for the compact timer), so the page paints its
    // own.
    QPainter painter(this);
    // The fill covers the whole page, so none of the transparent window shows through behind the
    // logo.
    painter.fillRect(rect(), QColor(QStringLiteral("#f4f7fb")));
}

}  // namespace quorvel::app
