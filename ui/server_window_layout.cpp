#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>
#include <initializer_list>

#include "ui/application_icon.h"
#include "ui/server_window.h"
#include "ui/window_fonts.h"

namespace filesend {
namespace {

// Places and sizes in pixels of the client area, for a 12-pixel window font.
constexpr QPoint kWindowPlace{237, 312};
constexpr QSize kClientSize{434, 138};
constexpr QRect kFileNameLabel{16, 8, 60, 12};
constexpr QRect kPortLabel{16, 56, 36, 12};
constexpr QRect kBrowseButton{336, 24, 75, 25};
constexpr QRect kSendButton{88, 72, 75, 25};
constexpr QRect kCancelButton{176, 72, 75, 25};
constexpr QRect kFileNameEdit{16, 24, 305, 20};
constexpr QRect kExitButton{336, 72, 75, 25};
constexpr QRect kPortEdit{16, 72, 57, 20};
constexpr int kProgressBarHeight = 16;
constexpr int kStatusBarHeight = 19;

class LayoutScale {
public:
    explicit LayoutScale(double factor) : factor_(factor) {}
    int operator()(int pixels) const { return static_cast<int>(std::lround(pixels * factor_)); }
    QRect operator()(const QRect& r) const {
        return {(*this)(r.x()), (*this)(r.y()), (*this)(r.width()), (*this)(r.height())};
    }
    QSize operator()(const QSize& s) const { return {(*this)(s.width()), (*this)(s.height())}; }

private:
    double factor_;
};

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
    const double scale = layout_scale(font());

    auto* client = new QWidget(this);
    setCentralWidget(client);
    create_file_name_rows(client, scale);
    create_port_row(client, scale);
    create_progress_bar(client, scale);
    create_status_bar(scale);
    set_tab_order();

    move(kWindowPlace);
    resize(LayoutScale(scale)(kClientSize));
    set_minimum_size_to_fit_controls();
    setAcceptDrops(true);
    browse_button_->setFocus();
}

// The file name's label, and below it its box and Browse.
void ServerWindow::create_file_name_rows(QWidget* client, double scale) {
    const LayoutScale scaled(scale);
    file_name_label_ = make_label(client, QStringLiteral("文件名稱："),
                                  scaled(kFileNameLabel).topLeft(), "file_name_label");
    file_name_edit_ = make_edit(client, QString(), scaled(kFileNameEdit), "file_name_edit");
    browse_button_ =
        make_button(client, QStringLiteral("瀏覽"), scaled(kBrowseButton), "browse_button");
}

// The port's label, and below it its box, Send, Cancel and Exit.
void ServerWindow::create_port_row(QWidget* client, double scale) {
    const LayoutScale scaled(scale);
    port_label_ =
        make_label(client, QStringLiteral("端口："), scaled(kPortLabel).topLeft(), "port_label");
    port_edit_ = make_edit(client,
                           QString::fromUtf8(WindowController::kInitialPortText.data(),
                                             WindowController::kInitialPortText.size()),
                           scaled(kPortEdit), "port_edit");
    send_button_ = make_button(client, QStringLiteral("傳送!"), scaled(kSendButton), "send_button");
    cancel_button_ =
        make_button(client, QStringLiteral("取消"), scaled(kCancelButton), "cancel_button");
    exit_button_ = make_button(client, QStringLiteral("退出"), scaled(kExitButton), "exit_button");
}

// Only the progress bar is laid out, at the bottom across the whole width;
// every other control keeps its place and size when resized.
void ServerWindow::create_progress_bar(QWidget* client, double scale) {
    auto* docked = new QVBoxLayout(client);
    docked->setContentsMargins(0, 0, 0, 0);
    docked->setSpacing(0);
    docked->addStretch(1);
    progress_bar_ = new QProgressBar(client);
    progress_bar_->setObjectName(QStringLiteral("progress_bar"));
    progress_bar_->setTextVisible(false);
    progress_bar_->setFocusPolicy(Qt::NoFocus);
    progress_bar_->setFixedHeight(LayoutScale(scale)(kProgressBarHeight));
    docked->addWidget(progress_bar_);
}

void ServerWindow::create_status_bar(double scale) {
    status_bar_ = new QStatusBar(this);
    status_bar_->setObjectName(QStringLiteral("status_bar"));
    status_bar_->setFont(desktop_font_for(status_bar_));
    status_bar_->setFixedHeight(LayoutScale(scale)(kStatusBarHeight));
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

// Narrower than this, a control would be cut off (the margin right of the
// controls matches the one on the left); lower than the window is made, the
// progress bar would cover them.
void ServerWindow::set_minimum_size_to_fit_controls() {
    QRect controls;
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             file_name_label_, port_label_, browse_button_, send_button_, cancel_button_,
             exit_button_, file_name_edit_, port_edit_}) {
        controls |= control->geometry();
    }
    setMinimumSize(controls.right() + 1 + controls.left(), height());
}

}  // namespace filesend
