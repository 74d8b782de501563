/*
 * Shortens only the file name within a line of text when the label is too narrow. set_line stores
 * the line and the name's position; fit rebuilds the shown text from them, then and on each
 * resize. The size hints measure the stored line, so glyphs the cut removed still count towards
 * the height.
 */
#include "ui/status_line_label.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

#include "ui/window_controls.h"

namespace filesend {

StatusLineLabel::StatusLineLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void StatusLineLabel::set_line(const QString& line, const QString& name) {
    line_ = line;
    name_at_ = name.isEmpty() ? -1 : line.indexOf(name);
    // A name not found is stored as empty, so fit uses name_at_ only when it is a valid index.
    name_ = name_at_ < 0 ? QString() : name;
    setToolTip(line_);
    fit();
}

// The height the whole line's ink takes, whatever width it is cut to.
QSize StatusLineLabel::sizeHint() const {
    const QSize hint = QLabel::sizeHint();
    return {hint.width(), std::max(hint.height(), whole_text_height(font(), line_, *this))};
}

QSize StatusLineLabel::minimumSizeHint() const {
    const QSize hint = QLabel::minimumSizeHint();
    return {hint.width(), std::max(hint.height(), whole_text_height(font(), line_, *this))};
}

void StatusLineLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void StatusLineLabel::fit() {
    const QFontMetrics metrics(font());
    const int room = contentsRect().width() - 2 * margin();
    if (name_.isEmpty() || metrics.horizontalAdvance(line_) <= room) {
        setText(line_);
        return;
    }
    const QString before = line_.left(name_at_);
    const QString after = line_.mid(name_at_ + name_.size());
    // With 200 pixels of room, 60 before the name and 40 after it, the name gets 100.
    const int name_room =
        std::max(0, room - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after));
    setText(before + metrics.elidedText(name_, Qt::ElideMiddle, name_room) + after);
}

}  // namespace filesend
