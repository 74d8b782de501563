#include "ui/application_icon.h"

#include <QString>

// The resource lives in a static library, where nothing would otherwise keep
// its registration from being left out of the program.
static void load_filesend_resources() { Q_INIT_RESOURCE(filesend); }

namespace filesend {

QIcon application_icon() {
    load_filesend_resources();
    return QIcon(QStringLiteral(":/filesend/filesend.png"));
}

}  // namespace filesend
