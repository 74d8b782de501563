#pragma once
// The Browse dialog of the window: remembers the file last chosen in it.

#include <QString>
#include <optional>

#include "ui/window_dialogs.h"

namespace filesend {

class BrowseDialog {
public:
    explicit BrowseDialog(WindowDialogs& dialogs) : dialogs_(dialogs) {}

    // Runs the dialog on the folder and name last chosen in it since the
    // application started (the desktop's choice the first time).
    std::optional<QString> run(QWidget* parent);
    // A file chosen another way (dropped on the window) counts as chosen here.
    void remember(const QString& path) { last_chosen_ = path; }

private:
    WindowDialogs& dialogs_;
    QString last_chosen_;
};

}  // namespace filesend
