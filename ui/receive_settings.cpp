/*
 * Stores the receive window's folder and sender list in QSettings, converting between UTF-8
 * strings and QString. Each call opens its own QSettings object, so nothing is cached here, and
 * the application's names must be set first.
 */
#include "ui/receive_settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>

namespace filesend {
namespace {

// Changing either key makes values saved under the old one unreachable.
const QString kFolderKey = QStringLiteral("receive/folder");
const QString kSendersKey = QStringLiteral("receive/senders");

}  // namespace

std::optional<std::string> ReceiveSettings::folder() const {
    const QString folder = QSettings().value(kFolderKey).toString();
    // A missing key reads as an empty string, so a folder never saved and one saved as empty both
    // give nothing.
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

void ReceiveSettings::remember_folder(const std::string& folder) {
    QSettings().setValue(kFolderKey, QString::fromStdString(folder));
}

std::vector<std::string> ReceiveSettings::senders() const {
    std::vector<std::string> senders;
    for (const QString& sender : QSettings().value(kSendersKey).toStringList()) {
        senders.push_back(sender.toStdString());
    }
    return senders;
}

void ReceiveSettings::remember_senders(const std::vector<std::string>& senders) {
    QStringList list;
    for (const std::string& sender : senders) list.append(QString::fromStdString(sender));
    // The whole list is replaced; merging and limiting it are left to the caller.
    QSettings().setValue(kSendersKey, list);
}

}  // namespace filesend
