/*
 * Checks a drop from the cheapest test to the one that asks the file system, and gives up at the
 * first that fails.
 */
#include "ui/dropped_file.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace filesend {

std::optional<QString> dropped_file(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    const QString path = urls.front().toLocalFile();
    // A path that does not exist fails here too; a symbolic link to a file passes.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

}  // namespace filesend
