#include "ui/application.h"

#include <cxxabi.h>

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>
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

constexpr int kUsageError = 2;

void set_identity() {
    QCoreApplication::setApplicationName(
        application_title(QCoreApplication::applicationFilePath()));
    QCoreApplication::setApplicationVersion(QStringLiteral(FILESEND_VERSION));
}

class CommandLine {
public:
    explicit CommandLine(const QStringList& arguments) {
        parser_.setApplicationDescription(
            QStringLiteral("Opens the window that serves one file to receivers over TCP."));
        parser_.addOption(help_);
        parser_.addOption(version_);
        parsed_ = parser_.parse(arguments);
    }

    std::optional<int> answer(EarlyAnswer asked) const {
        if (asked == EarlyAnswer::help) {
            std::fputs(parser_.helpText().toLocal8Bit().constData(), stdout);
            return EXIT_SUCCESS;
        }
        if (asked == EarlyAnswer::version) {
            std::printf("filesend %s\n", FILESEND_VERSION);
            return EXIT_SUCCESS;
        }
        return std::nullopt;
    }

    std::optional<int> refuse_the_rest() const {
        QString mistake;
        if (!parsed_) {
            mistake = parser_.errorText();
        } else if (!parser_.positionalArguments().isEmpty()) {
            mistake = QStringLiteral("Unexpected argument '%1'.")
                          .arg(parser_.positionalArguments().constFirst());
        } else {
            return std::nullopt;
        }
        std::fprintf(stderr, "filesend: %s\nTry 'filesend --help'.\n",
                     mistake.toLocal8Bit().constData());
        return kUsageError;
    }

private:
    QCommandLineParser parser_;
    const QCommandLineOption help_{{QStringLiteral("h"), QStringLiteral("help")},
                                   QStringLiteral("Show this help and exit.")};
    const QCommandLineOption version_{{QStringLiteral("V"), QStringLiteral("version")},
                                      QStringLiteral("Show the version and exit.")};
    bool parsed_ = false;
};

}  // namespace

EarlyAnswer early_answer(const QStringList& arguments) {
    // Read by hand: a parser takes "-stylesheet" for the bundled letters
    // "-s -t -y ... -h", and Qt's own options are not known before Qt takes
    // them out of the command line.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) break;
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            return EarlyAnswer::help;
        }
        if (argument == QLatin1String("-V") || argument == QLatin1String("--version")) {
            return EarlyAnswer::version;
        }
    }
    return EarlyAnswer::none;
}

std::optional<int> answer_before_window(int& argc, char** argv) {
    const QCoreApplication core(argc, argv);
    set_identity();
    const QStringList arguments = QCoreApplication::arguments();
    return CommandLine(arguments).answer(early_answer(arguments));
}

std::optional<int> refuse_unknown_arguments(const QApplication& application) {
    return CommandLine(application.arguments()).refuse_the_rest();
}

void set_up_application(QApplication& application) {
    set_identity();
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
