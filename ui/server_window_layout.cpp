#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>

#include "ui/application_icon.h"
#include "ui/server_window.h"
#include "ui/window_fonts.h"

namespace filesend {
namespace {

// Places and sizes in pixels of the client area, for a 12-pixel window font.
constexpr QPoint kWindowPlace{237, 312};
constexpr QSize kClientSize{434, 138};
constexpr QRect kLabel1{16, 8, 60, 12};
constexpr QRect kLabel2{16, 56, 36, 12};
constexpr QRect kButton1{336, 24, 75, 25};
constexpr QRect kButton2{88, 72, 75, 25};
constexpr QRect kButton3{176, 72, 75, 25};
constexpr QRect kEdit1{16, 24, 305, 20};
constexpr QRect kButton4{336, 72, 75, 25};
constexpr QRect kEdit2{16, 72, 57, 20};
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

QPushButton* make_button(QWidget* parent, const QString& caption, const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    // No button answers Enter or Esc in this window.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(place);
    return button;
}

QLineEdit* make_edit(QWidget* parent, const QString& text, const QRect& place) {
    auto* edit = new QLineEdit(text, parent);
    edit->setFont(big5_font());
    edit->setGeometry(place);
    return edit;
}

QLabel* make_label(QWidget* parent, const QString& caption, const QPoint& place) {
    auto* label = new QLabel(caption, parent);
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

void Tfrm_Server::create_controls() {
    register_font_substitutions();
    setFont(window_font());
    setWindowTitle(QStringLiteral("文件傳輸---Server端"));
    setWindowIcon(application_icon());
    const LayoutScale scale(layout_scale(font()));

    auto* client = new QWidget(this);
    setCentralWidget(client);
    // Only the progress bar is laid out, at the bottom across the whole
    // width; every other control keeps its place and size when resized.
    auto* docked = new QVBoxLayout(client);
    docked->setContentsMargins(0, 0, 0, 0);
    docked->setSpacing(0);
    docked->addStretch(1);

    Label1 = make_label(client, QStringLiteral("文件名稱："), scale(kLabel1).topLeft());
    Label2 = make_label(client, QStringLiteral("端口："), scale(kLabel2).topLeft());
    Button1 = make_button(client, QStringLiteral("瀏覽"), scale(kButton1));
    Button2 = make_button(client, QStringLiteral("傳送!"), scale(kButton2));
    Button3 = make_button(client, QStringLiteral("取消"), scale(kButton3));
    Button3->setEnabled(false);

    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    ProgressBar1->setFixedHeight(scale(kProgressBarHeight));
    docked->addWidget(ProgressBar1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setFont(desktop_font_for(StatusBar1));
    StatusBar1->setFixedHeight(scale(kStatusBarHeight));
    StatusBar1->setSizeGripEnabled(true);
    status_label_ = new QLabel(StatusBar1);
    status_label_->setTextFormat(Qt::PlainText);
    // A long status text is cut off rather than widening the window.
    status_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(status_label_, 1);
    setStatusBar(StatusBar1);

    Edit1 = make_edit(client, QString(), scale(kEdit1));
    Button4 = make_button(client, QStringLiteral("退出"), scale(kButton4));
    Edit2 = make_edit(client, QStringLiteral("9925"), scale(kEdit2));

    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Edit1);
    setTabOrder(Edit1, Button4);
    setTabOrder(Button4, Edit2);

    move(kWindowPlace);
    resize(scale(kClientSize));
    Button1->setFocus();
}

}  // namespace filesend
