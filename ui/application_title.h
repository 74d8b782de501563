#pragma once
// The name the application shows in its boxes and its task-bar entry.

#include <QString>

namespace filesend {

// The executable's file name without its folder, cut before its first ".",
// every letter after the first in lower case: "/opt/SERVER.EXE" gives "Server".
QString application_title(const QString& executable_path);

}  // namespace filesend
