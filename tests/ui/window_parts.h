#pragma once
// A window's parts found by their object names, for the fixtures of both
// windows.

#include <gtest/gtest.h>

#include <QLatin1String>
#include <QWidget>

namespace filesend::test_support {

template <typename Widget>
Widget* find_part(const QWidget& window, const char* name) {
    auto* found = window.findChild<Widget*>(QLatin1String(name));
    if (found == nullptr) ADD_FAILURE() << "the window has no " << name;
    return found;
}

}  // namespace filesend::test_support
