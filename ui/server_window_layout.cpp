#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QStatusBar>
#include <QVBoxLayout>
#include <array>
#include <cstddef>

#include "controller/window_layout.h"
#include "ui/application_icon.h"
#include "ui/server_window.h"
#include "ui/window_fonts.h"

namespace filesend {
namespace {

QRect place_of(const LayoutPlaces& places, Part part) {
    const PixelRect& r = places[static_cast<std::size_t>(part)];
    return {r.left, r.top, r.width, r.height};
}

QPushButton* make_button(QWidget* parent, const QString& caption, const QRect& place,
                         const char* name) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // No button answers Enter or Esc in this window.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(place);
    return button;
}

QLineEdit* make_edit(QWidget* parent, const QString& text, const QRect& place, const char* name) {
    auto* edit = new QLineEdit(text, parent);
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
    label->adjustSize();  // a label's size follows its text
    return label;
}

// The desktop's font for the widget's kind, set in full so that nothing of
// the window's font is inherited.
QFont desktop_font_for(const QWidget* widget) {
    QFont font = QApplication::font(widget);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

}  // namespace

void ServerWindow::create_controls() {
    register_font_substitutions();
    setFont(window_font());
    setWindowTitle(QStringLiteral("文件傳輸---Server端"));
    setWindowIcon(application_icon());
    const LayoutScale scale = layout_scale(font());
    const PixelSize client_size = scaled(kDesignClientSize, scale);
    const LayoutPlaces places = filesend::layout(client_size, scale);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    create_file_name_rows(client, places);
    create_port_row(client, places);
    create_progress_bar(client, place_of(places, Part::progress_bar).height());
    create_status_bar(place_of(places, Part::status_bar).height());
    set_tab_order();

    move(kDesignWindowPlace.left, kDesignWindowPlace.top);
    resize(client_size.width, client_size.height);
    // Narrower, a control would be cut off; lower, the progress bar would
    // cover them.
    const PixelSize minimum = minimum_client_size(scale);
    setMinimumSize(minimum.width, minimum.height);
    setAcceptDrops(true);
    browse_button_->setFocus();
}

// The file name's label, and below it its box and Browse.
void ServerWindow::create_file_name_rows(QWidget* client, const LayoutPlaces& places) {
    file_name_label_ =
        make_label(client, QStringLiteral("文件名稱："),
                   place_of(places, Part::file_name_label).topLeft(), "file_name_label");
    file_name_edit_ =
        make_edit(client, QString(), place_of(places, Part::file_name_edit), "file_name_edit");
    browse_button_ = make_button(client, QStringLiteral("瀏覽"),
                                 place_of(places, Part::browse_button), "browse_button");
}

// The port's label, and below it its box, Send, Cancel and Exit.
void ServerWindow::create_port_row(QWidget* client, const LayoutPlaces& places) {
    port_label_ = make_label(client, QStringLiteral("端口："),
                             place_of(places, Part::port_label).topLeft(), "port_label");
    port_edit_ = make_edit(client,
                           QString::fromUtf8(WindowController::kInitialPortText.data(),
                                             WindowController::kInitialPortText.size()),
                           place_of(places, Part::port_edit), "port_edit");
    send_button_ = make_button(client, QStringLiteral("傳送!"), place_of(places, Part::send_button),
                               "send_button");
    cancel_button_ = make_button(client, QStringLiteral("取消"),
                                 place_of(places, Part::cancel_button), "cancel_button");
    exit_button_ = make_button(client, QStringLiteral("退出"), place_of(places, Part::exit_button),
                               "exit_button");
}

// Only the progress bar is laid out, at the bottom across the whole width;
// every other control keeps its place and size when resized.
void ServerWindow::create_progress_bar(QWidget* client, int height) {
    auto* docked = new QVBoxLayout(client);
    docked->setContentsMargins(0, 0, 0, 0);
    docked->setSpacing(0);
    docked->addStretch(1);
    progress_bar_ = new QProgressBar(client);
    progress_bar_->setObjectName(QStringLiteral("progress_bar"));
    progress_bar_->setTextVisible(false);
    progress_bar_->setFocusPolicy(Qt::NoFocus);
    progress_bar_->setFixedHeight(height);
    docked->addWidget(progress_bar_);
}

void ServerWindow::create_status_bar(int height) {
    status_bar_ = new QStatusBar(this);
    status_bar_->setObjectName(QStringLiteral("status_bar"));
    status_bar_->setFont(desktop_font_for(status_bar_));
    status_bar_->setFixedHeight(height);
    status_bar_->setSizeGripEnabled(true);
    status_label_ = new QLabel(status_bar_);
    status_label_->setTextFormat(Qt::PlainText);
    // A long status text is cut off rather than widening the window.
    status_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_bar_->addWidget(status_label_, 1);
    // Where receivers connect, at the right while the service listens; hidden
    // otherwise, so that the status text keeps the whole width.
    address_label_ = new QLabel(status_bar_);
    address_label_->setTextFormat(Qt::PlainText);
    address_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address_label_->hide();
    status_bar_->addPermanentWidget(address_label_);
    // Beside it, how many receivers are connected, while any are.
    receivers_label_ = new QLabel(status_bar_);
    receivers_label_->setTextFormat(Qt::PlainText);
    receivers_label_->hide();
    status_bar_->addPermanentWidget(receivers_label_);
    setStatusBar(status_bar_);
}

void ServerWindow::set_tab_order() {
    setTabOrder(browse_button_, send_button_);
    setTabOrder(send_button_, cancel_button_);
    setTabOrder(cancel_button_, file_name_edit_);
    setTabOrder(file_name_edit_, exit_button_);
    setTabOrder(exit_button_, port_edit_);
}

}  // namespace filesend
