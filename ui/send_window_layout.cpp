#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "controller/send_layout.h"
#include "ui/send_window.h"
#include "ui/window_controls.h"

namespace filesend {

void SendWindow::create_controls() {
    const LayoutScale scale = set_up_frame(QStringLiteral("文件傳輸---Server端"));
    const PixelSize client_size = scaled(kSendDesignClientSize, scale);
    const SendPlaces places = filesend::send_layout(client_size, scale);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    create_file_name_rows(client, places);
    create_port_row(client, places);
    create_status_labels(create_bars(client, place_of(places, SendPart::progress_bar).height(),
                                     place_of(places, SendPart::status_bar).height()));
    set_tab_order();
    // Narrower, a control would be cut off; lower, the progress bar would
    // cover them.
    place_frame(client_size, send_minimum_client_size(scale));
    browse_button_->setFocus();
}

// The file name's label, and below it its box and Browse.
void SendWindow::create_file_name_rows(QWidget* client, const SendPlaces& places) {
    file_name_label_ =
        make_label(client, QStringLiteral("文件名稱："),
                   place_of(places, SendPart::file_name_label).topLeft(), "file_name_label");
    file_name_edit_ =
        make_edit(client, place_of(places, SendPart::file_name_edit), "file_name_edit");
    browse_button_ = make_button(client, QStringLiteral("瀏覽"),
                                 place_of(places, SendPart::browse_button), "browse_button");
}

// The port's label, and below it its box, Send, Cancel and Exit.
void SendWindow::create_port_row(QWidget* client, const SendPlaces& places) {
    port_label_ = make_label(client, QStringLiteral("端口："),
                             place_of(places, SendPart::port_label).topLeft(), "port_label");
    port_edit_ = make_edit(client, place_of(places, SendPart::port_edit), "port_edit");
    port_edit_->setText(QString::fromUtf8(SendController::kInitialPortText.data(),
                                          SendController::kInitialPortText.size()));
    send_button_ = make_button(client, QStringLiteral("傳送!"),
                               place_of(places, SendPart::send_button), "send_button");
    cancel_button_ = make_button(client, QStringLiteral("取消"),
                                 place_of(places, SendPart::cancel_button), "cancel_button");
    exit_button_ = make_button(client, QStringLiteral("退出"),
                               place_of(places, SendPart::exit_button), "exit_button");
}

void SendWindow::create_status_labels(QStatusBar* status_bar) {
    status_label_ = new QLabel(status_bar);
    status_label_->setTextFormat(Qt::PlainText);
    add_status_line(status_bar, status_label_);
    // Where receivers connect, at the right while the service listens; hidden
    // otherwise, so that the status text keeps the whole width.
    address_label_ = add_selectable_side_label(status_bar);
    // Beside it, how many receivers are connected, while any are.
    receivers_label_ = add_side_label(status_bar);
}

void SendWindow::set_tab_order() {
    setTabOrder(browse_button_, send_button_);
    setTabOrder(send_button_, cancel_button_);
    setTabOrder(cancel_button_, file_name_edit_);
    setTabOrder(file_name_edit_, exit_button_);
    setTabOrder(exit_button_, port_edit_);
}

}  // namespace filesend
