// Renders the application's SVG icon to square PNGs for the hicolor icon theme.
//
//   quorvel-icon-render SOURCE.svg OUTPUT_DIR SIZE...
//
// writes OUTPUT_DIR/<SIZE>x<SIZE>/quorvel.png for each size.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    // At least one size must follow the two paths. Bad usage and bad sizes exit with 2, and read
    // or write failures exit with 1.
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SOURCE.svg OUTPUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read the icon %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        // Non-numeric text such as "48px" fails toInt, and only 1 to 4096 is accepted. Files
        // written for earlier sizes stay when a later argument is rejected.
        if (!ok || size <= 0 || size > 4096) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Starts fully transparent, so whatever the SVG leaves unpainted stays transparent in the
        // PNG.
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            renderer.render(&painter, QRectF(0, 0, size, size));
        }
        // Size 48 gives the folder "48x48". mkpath creates any missing parents and also succeeds
        // when the folder already exists.
        const QString folder = QStringLiteral("%1x%1").arg(size);
        if (!out.mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(out.filePath(folder)));
            return 1;
        }
        const QString path = out.filePath(folder + QStringLiteral("/quorvel.png"));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
