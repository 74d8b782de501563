/*
 * Opens the dialog at the last choice and replaces that only with a non-empty one, so cancelling
 * keeps it.
 */
#include "ui/browse_dialog.h"

namespace filesend {

std::optional<QString> BrowseDialog::run(QWidget* parent) {
    std::optional<QString> chosen = dialogs_.choose_file(parent, last_chosen_);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    last_chosen_ = *chosen;
    return chosen;
}

}  // namespace filesend
