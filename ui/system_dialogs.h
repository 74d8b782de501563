#pragma once
// The window's boxes and open-file dialog as the desktop shows them.

#include "ui/window_dialogs.h"

namespace filesend {

class SystemDialogs final : public WindowDialogs {
public:
    void show_message(QWidget* parent, const QString& caption, const QString& text) override;
    void show_error(QWidget* parent, const QString& caption, const QString& text) override;
    std::optional<QString> choose_file(QWidget* parent, const QString& start_path) override;
};

}  // namespace filesend
