/*
 * Words the box shown when a window could not be made, and derives the title from the executable's
 * name. A caller can pass error_kind's result to start_failure_box as the kind.
 */
#include "controller/start_failure.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "controller/error_box_text.h"
#include "core/errors.h"

namespace filesend {

std::string application_title(std::string_view executable_name) {
    // Without a dot, find gives npos and the whole name is kept.
    std::string title(executable_name.substr(0, executable_name.find('.')));
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
    }
    return title;
}

std::string error_kind(const std::exception& error) {
    if (const auto* known = dynamic_cast<const Error*>(&error)) return known->kind();
    // typeid on the reference gives the thrown object's dynamic type, not std::exception.
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter. If it fails, the
    // mangled name is returned.
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? readable.get() : mangled;
}

SendBox start_failure_box(std::string_view kind, std::string_view executable_name,
                          std::string message) {
    std::string text = "Exception ";
    text.append(kind).append(" in module ").append(executable_name).append(".\n");
    text += error_box_text(std::move(message));
    return {.icon = SendBox::Icon::error, .caption = "Application Error", .text = std::move(text)};
}

}  // namespace filesend
