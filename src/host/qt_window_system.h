#pragma once

#include "host/window_system.h"

#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <functional>

namespace quorvel::host {

// The window system on QWidget top-levels and QScreen. Each page is a QWidget class made by the
// factory registered for its page name; the widget becomes the window of the given label.
class QtWindowSystem final : public WindowSystem {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(const WindowSpec&)>;

    explicit QtWindowSystem(QObject* parent = nullptr);
    ~QtWindowSystem() override;

    void registerPage(const QString& page, PageFactory factory);
    // The widget behind a label, or null.
    QWidget* widget(const QString& label) const;

    QStringList labels() const override;
    bool exists(const QString& label) const override;
    Status createWindow(const WindowSpec& def) override;

    Status show(const QString& label) override;
    Status hide(const QString& label) override;
    Status close(const QString& label) override;
    Status setFocus(const QString& label) override;
    Status setTitle(const QString& label, const QString& title) override;

    Status setDecorations(const QString& label, bool on) override;
    Status setResizable(const QString& label, bool on) override;
    Status setClosable(const QString& label, bool on) override;
    Status setMinimizable(const QString& label, bool on) override;
    Status setMaximizable(const QString& label, bool on) override;
    Status setAlwaysOnTop(const QString& label, bool on) override;
    Status setFullscreen(const QString& label, bool on) override;
    Status setSkipTaskbar(const QString& label, bool on) override;

    Status maximize(const QString& label) override;
    Status unmaximize(const QString& label) override;
    Status minimize(const QString& label) override;
    Status unminimize(const QString& label) override;

    Result<bool> isVisible(const QString& label) const override;
    Result<bool> isMinimized(const QString& label) const override;
    Result<bool> isMaximized(const QString& label) const override;
    Result<bool> isFullscreen(const QString& label) const override;
    Result<bool> isFocused(const QString& label) const override;
    Result<QString> title(const QString& label) const override;
    Result<double> scaleFactor(const QString& label) const override;

    Result<QPoint> outerPosition(const QString& label) const override;
    Result<QSize> outerSize(const QString& label) const override;
    Result<QPoint> innerPosition(const QString& label) const override;
    Result<QSize> innerSize(const QString& label) const override;
    Status setPosition(const QString& label, QPoint physical) override;
    Status setSize(const QString& label, QSize physical) override;
    Status setMinimumSize(const QString& label, std::optional<QSize> logical) override;
    Status setMaximumSize(const QString& label, std::optional<QSize> logical) override;

    Status startDragging(const QString& label) override;

    Result<QList<Monitor>> monitors() const override;
    Result<std::optional<Monitor>> primaryMonitor() const override;
    Result<std::optional<Monitor>> currentMonitor(const QString& label) const override;
    Result<std::optional<Monitor>> monitorAt(QPoint physical) const override;
    Result<QPoint> cursorPosition() const override;

    void setCloseRequestHandler(const QString& label, CloseRequestHandler handler) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> widget;
        WindowSpec def;  // the live flags, kept up to date by the setters
        bool closingByRequest = false;
        CloseRequestHandler closeHandler;
        QSize fixedLogicalSize;
        // Maximised while full-screen: the window already fills its monitor, and asking the
        // window manager for both at once makes it leave full-screen and come back (the window
        // bounces on its way to the break). The state is taken when full-screen ends.
        bool maximizedUnderFullscreen = false;
        // The frame's size around the content as last seen while decorated; a re-created native
        // window does not know it until the window manager reports it again.
        QMargins frameMargins;
    };

    Entry* find(const QString& label);
    void rememberFrameMargins(const Entry& entry) const;
    const Entry* find(const QString& label) const;
    Status missing(const QString& label) const;
    // What `read` tells of the window behind `label`, or the failure for a missing window.
    template <typename T, typename Read>
    Result<T> query(const QString& label, Read read) const;
    void applyFlags(Entry& entry);
    void applySizePolicy(Entry& entry);
    // The limits for `states`, set before the window is asked into them: a window asked to fill
    // the screen while its size is still fixed is first refused by the window manager, then
    // re-placed once the limits are lifted, and bounces on its way there.
    void applySizePolicy(Entry& entry, Qt::WindowStates states);
    QScreen* screenOf(const QWidget* widget) const;
    double ratio(const QWidget* widget) const;
    QString labelOf(const QObject* object) const;

    QHash<QString, PageFactory> m_pages;
    mutable QHash<QString, Entry> m_windows;
};

}  // namespace quorvel::host
