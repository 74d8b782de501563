#pragma once
// The desktop's services on the session bus, where there is one. Each call
// returns whether the service took the request; false without a bus (the
// build without QtDBus, a session without the service).

#include <QString>

namespace filesend {

// org.freedesktop.FileManager1.ShowItems: the folder opened, the file selected.
bool show_item_in_file_manager(const QString& file_path);
// org.freedesktop.Notifications.Notify.
bool send_desktop_notification(const QString& summary, const QString& body);

}  // namespace filesend
