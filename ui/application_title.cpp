/*
 * Hands the controller only what follows the path's last slash, or the whole path if it has none.
 */
#include "ui/application_title.h"

#include "controller/start_failure.h"

namespace filesend {

QString application_title(const QString& executable_path) {
    const QString file_name = executable_path.section(QLatin1Char('/'), -1);
    return QString::fromStdString(filesend::application_title(file_name.toStdString()));
}

}  // namespace filesend
