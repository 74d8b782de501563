#pragma once

#include <QIcon>

namespace filesend {

// The 32 by 32 icon of the window and of the task-bar entry.
QIcon application_icon();

}  // namespace filesend
