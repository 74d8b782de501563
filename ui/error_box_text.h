#pragma once
// The texts of the error box and of the box that reports a failed start.

#include <QString>

namespace filesend {

// The message with a final "." when it is not empty and its last character's
// code is above 0x2E; messages ending in ".", a blank, a control character or
// one of "!" to "-" are shown as they are.
QString error_box_text(const QString& message);

// Names the error's kind and the executable, then gives the message.
QString start_failure_text(const QString& kind, const QString& executable_name,
                           const QString& message);

}  // namespace filesend
