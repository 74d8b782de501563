#pragma once
// Qt's own texts (the file dialog, the boxes' buttons) in the language of the
// window's own texts.

#include <QLocale>

class QCoreApplication;

namespace filesend {

// The locale of text_language(): Chinese (China) or English.
QLocale window_locale();

// Installs Qt's translations for the locale on the application, when the
// system has them; returns whether it found them. English needs none.
bool install_qt_translations(QCoreApplication& application,
                             const QLocale& locale = window_locale());

}  // namespace filesend
