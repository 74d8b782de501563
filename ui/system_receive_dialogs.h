#pragma once
// The receive window's boxes and folder dialog as the desktop shows them,
// and the desktop's file manager and notifications.

#include "ui/receive_dialogs.h"

namespace filesend {

class SystemReceiveDialogs final : public ReceiveDialogs {
public:
    std::size_t show_box(QWidget* parent, const ReceiveBox& box) override;
    std::optional<QString> choose_folder(QWidget* parent, const QString& start_folder) override;
};

// Over D-Bus where the session has the services (org.freedesktop.FileManager1,
// org.freedesktop.Notifications); else QDesktopServices on the folder and
// QApplication::alert.
class SystemReceiveDesktop final : public ReceiveDesktop {
public:
    bool show_in_folder(const QString& file_path) override;
    void notify(QWidget* window, const QString& summary, const QString& body) override;
};

}  // namespace filesend
