#pragma once
// The name the application shows in its boxes and its task-bar entry.

#include <QString>

namespace filesend {

// The controller's title (controller/start_failure.h) of the executable's
// file name: "/opt/SERVER.EXE" gives "Server".
QString application_title(const QString& executable_path);

}  // namespace filesend
