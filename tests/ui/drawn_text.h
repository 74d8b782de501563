#pragma once
// What of a label's text reaches the screen: the rows of a picture that hold
// ink, to tell a label drawn whole from one whose underscores or descenders
// are clipped (fewer rows than the text drawn with room all round).

#include <QImage>
#include <QLabel>

namespace filesend::test_support {

// The rows of the picture with ink: a pixel far from the one at its
// top-left corner, which is background.
int rows_with_ink(const QImage& picture);

// The label as the window draws it, and its shown text drawn in its font on
// a background of its colour with room all round.
QImage drawn_label(const QLabel& label);
QImage unclipped_text(const QLabel& label);

}  // namespace filesend::test_support
