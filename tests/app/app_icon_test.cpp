#include "app/tray_icon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace quorvel;

// The icon comes at each size it is carried in, drawn at that size rather than scaled from
// another, and with the artwork on it.
TEST(ApplicationIcon, ComesAtEachSizeItIsShownAt) {
    const QIcon icon = app::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    QList<QSize> expected;
    for (const int size : app::kApplicationIconSizes) expected << QSize(size, size);
    EXPECT_EQ(icon.availableSizes(), expected);
    for (const int size : app::kApplicationIconSizes) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        // The artwork's middle is opaque; its corners are not.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_LT(qAlpha(image.pixel(0, 0)), 255) << size;
    }
}
