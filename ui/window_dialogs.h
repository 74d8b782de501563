#pragma once
// The modal boxes and the open-file dialog the window uses. The window takes
// them through this interface so that tests can read what a box would have
// said and answer the file dialog themselves.

#include <QString>
#include <optional>

class QWidget;

namespace filesend {

class WindowDialogs {
public:
    virtual ~WindowDialogs() = default;

    // A box with the text, no icon and one OK button that Enter and Esc also
    // press; returns once the user has closed it.
    virtual void show_message(QWidget* parent, const QString& caption, const QString& text) = 0;

    // A box with the error icon and one OK button; returns once it is closed.
    virtual void show_error(QWidget* parent, const QString& caption, const QString& text) = 0;

    // The open-file dialog: every file listed, one file, a name that does not
    // exist accepted as typed. Opens on start_path (folder and name) unless
    // it is empty. Returns the chosen path, or nothing when cancelled.
    virtual std::optional<QString> choose_file(QWidget* parent, const QString& start_path) = 0;
};

}  // namespace filesend
