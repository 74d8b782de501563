/*
 * The number form turns its error into text and hands over to the text form, which throws.
 */
#include "core/open_failure.h"

#include "base/system_error_text.h"
#include "core/errors.h"
#include "core/served_file.h"

namespace filesend {

void throw_open_failed(const std::string& path, const std::string& reason) {
    std::string message = "Cannot open file \"";
    message.append(absolute_path_text(path)).append("\". ").append(reason);
    throw OpenFailed(message);
}

// The number comes by value, so calls made while the message is built cannot change it.
void throw_open_failed(const std::string& path, int system_error) {
    throw_open_failed(path, system_error_text(system_error));
}

}  // namespace filesend
