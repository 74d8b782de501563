/*
 * Gets a label's text as a picture in two ways, through the widget itself and painted directly
 * with margins, and counts the pixel rows holding ink. Both pictures use the label's device pixel
 * ratio, so their counts can be compared.
 */
#include "tests/ui/drawn_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>

namespace filesend::test_support {
namespace {

bool is_ink(QRgb pixel, QRgb background) {
    // One channel beyond this is enough, and it must be exceeded: against 255, a value of 159 is
    // still background and 158 is ink.
    constexpr int kFar = 96;
    return std::abs(qRed(pixel) - qRed(background)) > kFar ||
           std::abs(qGreen(pixel) - qGreen(background)) > kFar ||
           std::abs(qBlue(pixel) - qBlue(background)) > kFar;
}

bool row_has_ink(const QImage& picture, int y) {
    const QRgb background = picture.pixel(0, 0);
    for (int x = 0; x < picture.width(); ++x) {
        if (is_ink(picture.pixel(x, y), background)) return true;
    }
    return false;
}

}  // namespace

int rows_with_ink(const QImage& picture) {
    int rows = 0;
    for (int y = 0; y < picture.height(); ++y) rows += row_has_ink(picture, y) ? 1 : 0;
    return rows;
}

QImage drawn_label(const QLabel& label) {
    return const_cast<QLabel&>(label).grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage unclipped_text(const QLabel& label) {
    const qreal ratio = label.devicePixelRatioF();
    const QFontMetrics metrics(label.font());
    // One line height of margin on each side. With a height of 20 the picture is 80 high and the
    // baseline sits at 40.
    const int width = metrics.horizontalAdvance(label.text()) + 2 * metrics.height();
    const int height = 4 * metrics.height();
    // Sized in device pixels, then given the ratio so that painting uses logical units: 200 by 80
    // at ratio 2 becomes 400 by 160 pixels.
    QImage picture(QSize(width, height) * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(label.palette().color(label.backgroundRole()));
    QPainter painter(&picture);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(label.foregroundRole()));
    painter.drawText(QPoint(metrics.height(), 2 * metrics.height()), label.text());
    return picture;
}

}  // namespace filesend::test_support
