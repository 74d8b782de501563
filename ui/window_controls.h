#pragma once
// The controls both windows are made of, each at its place from the
// controller's layout, and the labels of their status bars.

#include <QRect>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>

#include "controller/window_geometry.h"

class QFont;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QStatusBar;
class QWidget;

namespace filesend {

QRect rect_of(const PixelRect& place);

// The place of a part in a window's laid out places, indexed by its parts.
template <typename PartOfWindow, std::size_t Count>
QRect place_of(const std::array<PixelRect, Count>& places, PartOfWindow part) {
    return rect_of(places[static_cast<std::size_t>(part)]);
}

// A button that answers neither Enter nor Esc.
QPushButton* make_button(QWidget* parent, const QString& caption, const QRect& place,
                         const char* name);
// An edit box in the labels' font.
QLineEdit* make_edit(QWidget* parent, const QRect& place, const char* name);
// How high a one-line label of the font is to draw all of the text's ink
// with its margins: an underscore or a descender may reach below the font's
// descent, and a glyph from a fallback font may be taller than the font's.
// Never lower than the label of the tallest letters in any text.
int whole_text_height(const QFont& font, const QString& text, const QLabel& label);

// Enter (either key) in the box calls pressed, once a press, and goes no
// further: an editable drop-down would hand it to its edit field again.
void on_enter(QWidget* box, std::function<void()> pressed);

// A plain-text label whose size follows its text.
QLabel* make_label(QWidget* parent, const QString& caption, const QPoint& place, const char* name);

// The status bar's text at its left, taking the width the others leave; a
// long text is cut off rather than widening the window.
void add_status_line(QStatusBar* status_bar, QLabel* line);
// A plain-text label at the status bar's right end, hidden until it has
// something to show; the second kind's text can be selected with the mouse.
QLabel* add_side_label(QStatusBar* status_bar);
QLabel* add_selectable_side_label(QStatusBar* status_bar);

}  // namespace filesend
