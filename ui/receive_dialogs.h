#pragma once
// The receive window's modal boxes and folder dialog. The window takes them
// through this interface so that tests can read what a box would have said
// and press its buttons themselves.

#include <QString>
#include <cstddef>
#include <optional>

#include "controller/receive_view.h"

class QWidget;

namespace filesend {

class ReceiveDialogs {
public:
    virtual ~ReceiveDialogs() = default;

    // Shows the box over the window; returns the index of the button pressed
    // (the escape button when the box is closed otherwise).
    virtual std::size_t show_box(QWidget* parent, const ReceiveBox& box) = 0;
    // The system's folder dialog opened on start_folder; nothing: cancelled.
    virtual std::optional<QString> choose_folder(QWidget* parent, const QString& start_folder) = 0;
};

// What the window asks of the desktop beyond its own controls.
class ReceiveDesktop {
public:
    virtual ~ReceiveDesktop() = default;

    // Opens the file's folder with the file selected where the desktop can;
    // false when nothing could open it.
    virtual bool show_in_folder(const QString& file_path) = 0;
    // A notification where the desktop has a service for them, else the
    // window asks for attention.
    virtual void notify(QWidget* window, const QString& summary, const QString& body) = 0;
};

}  // namespace filesend
