/*
 * Sends two requests to desktop services on the session bus, one to show a file and one to post a
 * notification. Both go through call_if_present, which checks the connection, then the service,
 * then makes one blocking call and turns a failure at any of these steps into false.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include "ui/desktop_bus.h"

namespace filesend {
namespace {

// A call to a service that is there, waited for a short while so that a
// hung service never holds the window.
bool call_if_present(const QString& service, const QString& path, const QString& interface,
                     const QString& method, const QList<QVariant>& arguments) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    // A service that the bus could start on demand but that is not running counts as absent. A
    // failed query also reads as false.
    if (!bus.interface()->isServiceRegistered(service).value()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    constexpr int kTimeoutMs = 2000;
    // An error reply and a timeout after 2000 ms both give false, so false does not prove that the
    // service did nothing.
    return bus.call(call, QDBus::Block, kTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool show_item_in_file_manager(const QString& file_path) {
    return call_if_present(QStringLiteral("org.freedesktop.FileManager1"),
                           QStringLiteral("/org/freedesktop/FileManager1"),
                           QStringLiteral("org.freedesktop.FileManager1"),
                           QStringLiteral("ShowItems"),
                           {QStringList{QUrl::fromLocalFile(file_path).toString()}, QString()});
}

bool send_desktop_notification(const QString& summary, const QString& body) {
    // Minus one leaves the expiry time to the notification service.
    constexpr int kDefaultExpiry = -1;
    // The argument types make up the D-Bus signature, so 0U must stay unsigned; zero means that no
    // earlier notification is replaced.
    return call_if_present(QStringLiteral("org.freedesktop.Notifications"),
                           QStringLiteral("/org/freedesktop/Notifications"),
                           QStringLiteral("org.freedesktop.Notifications"),
                           QStringLiteral("Notify"),
                           {QStringLiteral("filesend-receive"), 0U, QStringLiteral("filesend"),
                            summary, body, QStringList(), QVariantMap(), kDefaultExpiry});
}

}  // namespace filesend
