/*
 * Creates the windows' buttons, edit boxes and labels, places labels in status bars, and measures
 * how high a label must be. Each widget belongs to the parent or status bar it is given to, so
 * callers do not delete the returned pointers. Enter is handled by a filter object that lives as
 * long as its box, so whatever the callback refers to must last that long too.
 */
#include "ui/window_controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <utility>

#include "ui/window_fonts.h"

namespace filesend {
namespace {

// Owned by the box it watches.
class EnterFilter final : public QObject {
public:
    EnterFilter(QWidget* box, std::function<void()> pressed)
        : QObject(box), pressed_(std::move(pressed)) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        // The cast is valid only because other event types have already returned. Key_Return is
        // the main key, Key_Enter the keypad's.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) {
            return QObject::eventFilter(watched, event);
        }
        pressed_();
        return true;
    }

private:
    std::function<void()> pressed_;
};

}  // namespace

QRect rect_of(const PixelRect& place) { return {place.left, place.top, place.width, place.height}; }

QPushButton* make_button(QWidget* parent, const QString& caption, const QRect& place,
                         const char* name) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // In a QDialog a push button starts as auto-default, and Enter would press it while it has the
    // focus.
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

int whole_text_height(const QFont& font, const QString& text, const QLabel& label) {
    // Letters reaching furthest below and above the line in the scripts
    // the windows show.
    static const QString kTallest = QStringLiteral("_gjpqy|ÅÉ接收傳輸");
    const QFontMetrics metrics(font);
    const QRect ink = metrics.boundingRect(kTallest + text);
    // Ink coordinates start at the baseline and grow downwards, so top() is negative above it, and
    // bottom() is the last row inside, hence the + 1. With ascent 11, descent 3, top -13 and
    // bottom 3, above is 13, below is 4, beyond is 2, and the height is 14 + 4 = 18 before
    // margins. Taking the maximum with the font's own values keeps beyond from going negative.
    const int above = std::max(metrics.ascent(), -ink.top());
    const int below = std::max(metrics.descent(), ink.bottom() + 1);
    // The label centres the font's line: what the ink takes beyond it goes
    // on both sides.
    const int beyond = std::max(above - metrics.ascent(), below - metrics.descent());
    const QMargins margins = label.contentsMargins();
    return metrics.height() + 2 * beyond + margins.top() + margins.bottom() + 2 * label.margin();
}

void on_enter(QWidget* box, std::function<void()> pressed) {
    // The filter's constructor makes the box its parent, which deletes it. On a second call for
    // the same box the newer filter runs first and consumes Enter, so the older callback is no
    // longer reached.
    new EnterFilter(box, std::move(pressed));
}

QLabel* make_label(QWidget* parent, const QString& caption, const QPoint& place, const char* name) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(big5_font());
    label->move(place);
    // Comes after the font and text format are set, because the size is computed from them.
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
    // Without an explicit hide the label would appear together with the bar.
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
