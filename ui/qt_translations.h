#pragma once
// Qt's own texts (the file dialog, the boxes' buttons) in the user's language.
// The window's own texts stay as they are.

#include <QLocale>

class QCoreApplication;

namespace filesend {

// Installs Qt's translations for the locale on the application, when the
// system has them; returns whether it found them. English needs none.
bool install_qt_translations(QCoreApplication& application, const QLocale& locale = QLocale());

}  // namespace filesend
