// Renders the application icon and the two logo images from resources/artwork/logo-mark.svg,
// the icon at the sizes the app carries it (16 to 64 px), and each logo at the heights the main window shows it (34 px, and 68 px for a 2x screen) so
// the app reads a small file instead of scaling the large one at every start.
// Build: g++ -std=c++17 -fPIC scripts/render_artwork.cpp -o /tmp/render_artwork $(pkg-config --cflags --libs Qt6Gui Qt6Svg)
// Run:   QT_QPA_PLATFORM=offscreen /tmp/render_artwork resources/artwork/logo-mark.svg resources
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QFont>
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QSvgRenderer mark{QString::fromLocal8Bit(argv[1])};
    const QString out = argv[2];
    // App icon
    { QImage img(256, 256, QImage::Format_ARGB32_Premultiplied); img.fill(Qt::transparent);
      QPainter p(&img); p.setRenderHint(QPainter::Antialiasing); mark.render(&p); p.end();
      img.save(out + "/icons/quorvel.png");
      for (int size : {16, 24, 32, 48, 64}) {
          img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
              .save(out + "/icons/quorvel-" + QString::number(size) + ".png");
      } }
    // Logos: mark + wordmark, dark text and white text
    for (int v = 0; v < 2; ++v) {
        QImage img(720, 192, QImage::Format_ARGB32_Premultiplied); img.fill(Qt::transparent);
        QPainter p(&img); p.setRenderHint(QPainter::Antialiasing); p.setRenderHint(QPainter::TextAntialiasing);
        mark.render(&p, QRectF(8, 8, 176, 176));
        QFont f("DejaVu Sans"); f.setPixelSize(104); f.setWeight(QFont::DemiBold); f.setLetterSpacing(QFont::PercentageSpacing, 96);
        p.setFont(f); p.setPen(v == 0 ? QColor("#0f172a") : QColor("#ffffff"));
        p.drawText(QRectF(212, 0, 508, 192), Qt::AlignVCenter | Qt::AlignLeft, "Quorvel");
        p.end();
        const QString base = out + (v == 0 ? "/images/QuorvelLogoDark" : "/images/QuorvelLogoWhite");
        img.save(base + ".png");
        for (int h : {34, 68}) {
            img.scaledToHeight(h, Qt::SmoothTransformation).save(base + "-" + QString::number(h) + ".png");
        }
    }
    return 0;
}
