#pragma once

#include "host/clock.h"
#include "host/command_bridge.h"
#include "host/event_bus.h"
#include "host/window_system.h"
#include "model/stats.h"
#include "session/document_owner.h"
#include "stats_window/stats_rules.h"
#include "ui_common/confirm_dialog.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel::ui {
class ProgressStrip;
class TabController;
}  // namespace quorvel::ui

namespace quorvel::stats_window {

class GraphsTab;

struct StatsServices {
    host::WindowSystem& windows;
    host::BridgeClient bridge;
    // Holds the statistics and preferences; the page draws them and follows its signals.
    const session::DocumentOwner& document;
    host::EventBus* bus = nullptr;
    host::Clock& clock;
};

// The statistics window's page ("stats.html"): the Overview, Graphs, Badges and Activity tabs
// drawn from the statistics record the document owner holds, followed through its signals. It
// never writes the state document; "Reset stats" asks the main window.
class StatsPage final : public QWidget {
    Q_OBJECT
public:
    StatsPage(StatsServices services, const host::WindowSpec& def, QWidget* parent = nullptr);
    ~StatsPage() override;

    void render(const model::StatsRecord& record);
    void showTab(const QString& key);
    QString activeTab() const { return m_activeTab; }
    bool isDark() const { return m_dark; }
    // The last record drawn.
    const model::StatsRecord& record() const { return m_record; }
    // "Reset stats": asks, then empties the window and asks the main window to reset.
    void requestReset();
    const ui::ConfirmDialogElements& confirmElements() const { return m_confirm; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildCard();
    QWidget* buildFooter();
    void buildOverview(QVBoxLayout* content);
    void buildBadges(QVBoxLayout* content);
    void buildActivity(QVBoxLayout* content);
    QLabel* value(QWidget* parent, const char* id, const QString& text);
    void applyTheme(bool dark);
    // Draws the held document once it is in, then follows it.
    void followDocument();
    void renderBadges(const std::vector<BadgeView>& badges);

    StatsServices m_services;
    std::unique_ptr<ui::TabController> m_tabs;
    QString m_activeTab;
    bool m_dark = false;
    bool m_resetBusy = false;
    model::StatsRecord m_record;
    QHash<QString, QLabel*> m_labels;  // by element id
    ui::ProgressStrip* m_weekBreaksFill = nullptr;
    ui::ProgressStrip* m_weekRoutinesFill = nullptr;
    QWidget* m_badgeList = nullptr;
    GraphsTab* m_graphs = nullptr;
    QLabel* m_updatedAt = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_back = nullptr;
    ui::ConfirmDialogElements m_confirm;
};

}  // namespace quorvel::stats_window
