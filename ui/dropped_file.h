#pragma once
// What a drop on the window offers: one local file, or nothing the window takes.

#include <QString>
#include <optional>

class QMimeData;

namespace filesend {

// The path of the one local file the drop holds; nothing for folders,
// several items, remote addresses or anything that is no file.
std::optional<QString> dropped_file(const QMimeData* data);

}  // namespace filesend
