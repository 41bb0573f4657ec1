// A plain Qt window the size of the compact timer, with a label redrawn every second: the
// yardstick the idle cost of the app is measured beside.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(280, 112);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(&window);
    layout->addWidget(label);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [label]() {
        label->setText(QTime::currentTime().toString(QStringLiteral("mm:ss")));
    });
    tick.start(1000);
    window.show();
    return QApplication::exec();
}
