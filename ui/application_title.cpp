#include "ui/application_title.h"

namespace filesend {

QString application_title(const QString& executable_path) {
    const QString file_name = executable_path.section(QLatin1Char('/'), -1);
    const QString stem = file_name.section(QLatin1Char('.'), 0, 0);
    return stem.left(1) + stem.mid(1).toLower();
}

}  // namespace filesend
