/*
 * Supplies the two fonts of the layout and derives the layout's scale from the height a font
 * really has. Both fonts ask for the same pixel size and differ only in face.
 */
#include "ui/window_fonts.h"

#include <QFontMetrics>

namespace filesend {
namespace {

const QString kSongFace = QStringLiteral("宋体");
const QString kBig5MingFace = QStringLiteral("新細明體");

QFont face_of_pixels(const QString& family, int pixels) {
    QFont font(family);
    // A size in pixels, unlike one in points, does not change with the screen's DPI.
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

}  // namespace

void register_font_substitutions() {
    // Qt uses a substitute only when the named family is missing, and does not list the same one
    // twice.
    QFont::insertSubstitution(kSongFace, QStringLiteral("AR PL UMing CN"));
    QFont::insertSubstitution(kBig5MingFace, QStringLiteral("AR PL UMing TW"));
}

QFont window_font() { return face_of_pixels(kSongFace, kDesignTextHeight); }

QFont big5_font() { return face_of_pixels(kBig5MingFace, kDesignTextHeight); }

LayoutScale layout_scale(const QFont& font) {
    // Measures the face actually found, so a taller substitute changes the scale.
    return text_height_scale(QFontMetrics(font).height());
}

}  // namespace filesend
