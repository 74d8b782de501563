#include "ui/status_line_label.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

namespace filesend {

StatusLineLabel::StatusLineLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void StatusLineLabel::set_line(const QString& line, const QString& name) {
    line_ = line;
    name_ = line.startsWith(name) ? name : QString();
    setToolTip(line_);
    fit();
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
    const QString after = line_.mid(name_.size());
    const int name_room = std::max(0, room - metrics.horizontalAdvance(after));
    setText(metrics.elidedText(name_, Qt::ElideMiddle, name_room) + after);
}

}  // namespace filesend
