/*
 * Refuses both requests at once, so callers see the same false as when a service is absent.
 */
#include "ui/desktop_bus.h"

namespace filesend {

bool show_item_in_file_manager(const QString&) { return false; }

bool send_desktop_notification(const QString&, const QString&) { return false; }

}  // namespace filesend
