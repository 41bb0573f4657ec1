#pragma once

#include "host/command_bridge.h"

#include <QWidget>

namespace quorvel::app {

// The main window's page.
class MainPage : public QWidget {
    Q_OBJECT
public:
    explicit MainPage(host::BridgeClient bridge, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    host::BridgeClient m_bridge;
};

}  // namespace quorvel::app
