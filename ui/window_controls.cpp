#include "ui/window_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "ui/window_fonts.h"

namespace filesend {

QRect rect_of(const PixelRect& place) { return {place.left, place.top, place.width, place.height}; }

QPushButton* make_button(QWidget* parent, const QString& caption, const QRect& place,
                         const char* name) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(place);
    return button;
}

QLineEdit* make_edit(QWidget* parent, const QRect& place, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFont(big5_font());
    edit->setGeometry(place);
    return edit;
}

QLabel* make_label(QWidget* parent, const QString& caption, const QPoint& place, const char* name) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(big5_font());
    label->move(place);
    label->adjustSize();
    return label;
}

void add_status_line(QStatusBar* status_bar, QLabel* line) {
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_bar->addWidget(line, 1);
}

QLabel* add_side_label(QStatusBar* status_bar) {
    auto* label = new QLabel(status_bar);
    label->setTextFormat(Qt::PlainText);
    label->hide();
    status_bar->addPermanentWidget(label);
    return label;
}

QLabel* add_selectable_side_label(QStatusBar* status_bar) {
    QLabel* const label = add_side_label(status_bar);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace filesend
