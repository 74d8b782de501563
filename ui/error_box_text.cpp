#include "ui/error_box_text.h"

namespace filesend {

QString error_box_text(const QString& message) {
    constexpr char16_t kLastSignLeftAlone = 0x2E;
    if (message.isEmpty() || message.back().unicode() <= kLastSignLeftAlone) return message;
    return message + QLatin1Char('.');
}

QString start_failure_text(const QString& kind, const QString& executable_name,
                           const QString& message) {
    return QStringLiteral("Exception %1 in module %2.\n%3")
        .arg(kind, executable_name, error_box_text(message));
}

}  // namespace filesend
