/*
 * Builds the start-failure message, passing its last part through error_box_text.
 */
#include "ui/error_box_text.h"

#include "controller/error_box_text.h"

namespace filesend {

QString start_failure_text(const QString& kind, const QString& executable_name,
                           const QString& message) {
    // The three-argument arg() fills all places in one pass, so a %1 inside the message stays as
    // it is.
    return QStringLiteral("Exception %1 in module %2.\n%3")
        .arg(kind, executable_name, QString::fromStdString(error_box_text(message.toStdString())));
}

}  // namespace filesend
