#pragma once
// The window's fonts and the scale of its layout.

#include <QFont>

#include "controller/window_geometry.h"

namespace filesend {

// Lets the Chinese face names of the layout find the installed faces that
// stand in for them. Safe to call more than once.
void register_font_substitutions();

// "宋体", 12 pixels: the window and its buttons.
QFont window_font();
// "新細明體", 12 pixels: the labels and the edit boxes.
QFont big5_font();

// The window font's text height over the design's.
LayoutScale layout_scale(const QFont& font);

}  // namespace filesend
