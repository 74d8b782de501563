#pragma once
// The text of the box that reports a failed start; the error box's own rule
// is the window controller's (controller/error_box_text.h).

#include <QString>

namespace filesend {

// Names the error's kind and the executable, then gives the message as the
// error box would.
QString start_failure_text(const QString& kind, const QString& executable_name,
                           const QString& message);

}  // namespace filesend
