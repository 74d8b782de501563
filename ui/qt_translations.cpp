/*
 * Picks a locale from the language of the program's own texts and loads Qt's matching translation
 * file, handing the translator to the application only once loading has worked.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "texts/catalog.h"

namespace filesend {

QLocale window_locale() {
    if (text_language() == Language::chinese) return QLocale(QLocale::Chinese, QLocale::China);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

bool install_qt_translations(QCoreApplication& application, const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>();
    // The name is built from the prefix, the separator and the locale, as in qt_zh_CN, with less
    // specific names tried after it.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    // Installing does not transfer ownership, so the translator is also made a child of the
    // application below.
    QCoreApplication::installTranslator(translator.get());
    // From here on the application owns it, and it stays installed.
    translator.release()->setParent(&application);
    return true;
}

}  // namespace filesend
