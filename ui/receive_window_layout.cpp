#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cstddef>

#include "controller/receive_layout.h"
#include "controller/receive_texts.h"
#include "ui/application_icon.h"
#include "ui/receive_window.h"
#include "ui/status_line_label.h"
#include "ui/window_fonts.h"

namespace filesend {
namespace {

QRect place_of(const ReceivePlaces& places, ReceivePart part) {
    const PixelRect& r = places[static_cast<std::size_t>(part)];
    return {r.left, r.top, r.width, r.height};
}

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

QFont desktop_font_for(const QWidget* widget) {
    QFont font = QApplication::font(widget);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

}  // namespace

void ReceiveWindow::create_controls() {
    register_font_substitutions();
    setFont(window_font());
    setWindowTitle(
        QString::fromUtf8(kReceiveTitle.data(), static_cast<qsizetype>(kReceiveTitle.size())));
    setWindowIcon(application_icon());
    const LayoutScale scale = layout_scale(font());
    const PixelSize client_size = scaled(kReceiveDesignClientSize, scale);
    const ReceivePlaces places = receive_layout(client_size, scale);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    create_sender_row(client, places);
    create_folder_row(client, places);
    create_button_row(client, places);
    create_received_row(client, places);
    create_progress_bar(client, place_of(places, ReceivePart::progress_bar).height());
    create_status_bar(place_of(places, ReceivePart::status_bar).height());
    set_tab_order();

    move(kDesignWindowPlace.left, kDesignWindowPlace.top);
    resize(client_size.width, client_size.height);
    const PixelSize minimum = receive_minimum_client_size(scale);
    setMinimumSize(minimum.width, minimum.height);
    setAcceptDrops(true);
    host_box_->setFocus();
}

// The sender's host (a drop-down of the last senders) and port.
void ReceiveWindow::create_sender_row(QWidget* client, const ReceivePlaces& places) {
    host_label_ = make_label(client, QStringLiteral("主機："),
                             place_of(places, ReceivePart::host_label).topLeft(), "host_label");
    host_box_ = new QComboBox(client);
    host_box_->setObjectName(QStringLiteral("host_box"));
    host_box_->setEditable(true);
    host_box_->setInsertPolicy(QComboBox::NoInsert);
    host_box_->setFont(big5_font());
    host_box_->setGeometry(place_of(places, ReceivePart::host_box));
    port_label_ = make_label(client, QStringLiteral("端口："),
                             place_of(places, ReceivePart::port_label).topLeft(), "port_label");
    port_edit_ = make_edit(client, place_of(places, ReceivePart::port_edit), "port_edit");
    port_edit_->setText(
        QString::fromUtf8(ReceiveController::kInitialPortText.data(),
                          static_cast<qsizetype>(ReceiveController::kInitialPortText.size())));
}

void ReceiveWindow::create_folder_row(QWidget* client, const ReceivePlaces& places) {
    folder_label_ =
        make_label(client, QStringLiteral("保存到："),
                   place_of(places, ReceivePart::folder_label).topLeft(), "folder_label");
    folder_edit_ = make_edit(client, place_of(places, ReceivePart::folder_edit), "folder_edit");
    browse_button_ = make_button(client, QStringLiteral("瀏覽"),
                                 place_of(places, ReceivePart::browse_button), "browse_button");
}

void ReceiveWindow::create_button_row(QWidget* client, const ReceivePlaces& places) {
    receive_button_ = make_button(client, QStringLiteral("接收!"),
                                  place_of(places, ReceivePart::receive_button), "receive_button");
    cancel_button_ = make_button(client, QStringLiteral("取消"),
                                 place_of(places, ReceivePart::cancel_button), "cancel_button");
    exit_button_ = make_button(client, QStringLiteral("退出"),
                               place_of(places, ReceivePart::exit_button), "exit_button");
}

// The received file: its name and size, its SHA-256 (read-only, selectable)
// with a copy button, and the button that shows it in its folder.
void ReceiveWindow::create_received_row(QWidget* client, const ReceivePlaces& places) {
    received_label_ =
        make_label(client, QString(), place_of(places, ReceivePart::received_label).topLeft(),
                   "received_label");
    sha256_edit_ = make_edit(client, place_of(places, ReceivePart::sha256_edit), "sha256_edit");
    sha256_edit_->setReadOnly(true);
    sha256_edit_->setPlaceholderText(QStringLiteral("SHA-256"));
    copy_button_ = make_button(client, QStringLiteral("複製"),
                               place_of(places, ReceivePart::copy_button), "copy_button");
    open_folder_button_ =
        make_button(client, QStringLiteral("打開目錄"),
                    place_of(places, ReceivePart::open_folder_button), "open_folder_button");
}

void ReceiveWindow::create_progress_bar(QWidget* client, int height) {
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

void ReceiveWindow::create_status_bar(int height) {
    status_bar_ = new QStatusBar(this);
    status_bar_->setObjectName(QStringLiteral("status_bar"));
    status_bar_->setFont(desktop_font_for(status_bar_));
    status_bar_->setFixedHeight(height);
    status_bar_->setSizeGripEnabled(true);
    status_label_ = new StatusLineLabel(status_bar_);
    status_label_->setObjectName(QStringLiteral("status_label"));
    status_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_bar_->addWidget(status_label_, 1);
    // Where the file comes from, at the right end once a receive started.
    from_label_ = new QLabel(status_bar_);
    from_label_->setObjectName(QStringLiteral("from_label"));
    from_label_->setTextFormat(Qt::PlainText);
    from_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    from_label_->hide();
    status_bar_->addPermanentWidget(from_label_);
    setStatusBar(status_bar_);
}

void ReceiveWindow::set_tab_order() {
    setTabOrder(host_box_, port_edit_);
    setTabOrder(port_edit_, folder_edit_);
    setTabOrder(folder_edit_, browse_button_);
    setTabOrder(browse_button_, receive_button_);
    setTabOrder(receive_button_, cancel_button_);
    setTabOrder(cancel_button_, exit_button_);
    setTabOrder(exit_button_, sha256_edit_);
    setTabOrder(sha256_edit_, copy_button_);
    setTabOrder(copy_button_, open_folder_button_);
}

}  // namespace filesend
