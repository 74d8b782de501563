#include "ui/application.h"

#include <cxxabi.h>

#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "core/errors.h"
#include "ui/application_icon.h"
#include "ui/application_title.h"
#include "ui/error_box_text.h"

namespace filesend {
namespace {

QString type_name(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : mangled);
}

QString kind_of(const std::exception& error) {
    if (const auto* known = dynamic_cast<const Error*>(&error)) {
        return QString::fromUtf8(known->kind());
    }
    return type_name(error);
}

}  // namespace

void set_up_application(QApplication& application) {
    QApplication::setApplicationName(application_title(QApplication::applicationFilePath()));
    QApplication::setDesktopFileName(QStringLiteral("filesend"));
    application.setWindowIcon(application_icon());
}

int run_application(QApplication& application, WindowDialogs& dialogs,
                    const WindowFactory& make_window) {
    std::unique_ptr<QWidget> window;
    try {
        window = make_window();
    } catch (const std::exception& error) {
        const QString executable = QFileInfo(QApplication::applicationFilePath()).fileName();
        dialogs.show_error(
            nullptr, QStringLiteral("Application Error"),
            start_failure_text(kind_of(error), executable, QString::fromUtf8(error.what())));
        return 1;
    }
    window->show();
    return application.exec();
}

}  // namespace filesend
