#pragma once
// Brings a window's controls to what its controller's state says: the
// changes the controller lists, each done to the control's widget.

#include <QWidget>
#include <vector>

namespace filesend {

// Change: a controller's control change (its control and its Kind of enable,
// focus or disable); widget_of: the window's widget for a control.
template <typename Change, typename WidgetOf>
void apply_control_changes(const std::vector<Change>& changes, WidgetOf widget_of) {
    for (const Change& change : changes) {
        QWidget* const widget = widget_of(change.control);
        switch (change.kind) {
            case Change::Kind::enable:
                widget->setEnabled(true);
                break;
            case Change::Kind::focus:
                // As Tab would move it, so that a box it lands on selects its text.
                widget->setFocus(Qt::TabFocusReason);
                break;
            case Change::Kind::disable:
                widget->setEnabled(false);
                break;
        }
    }
}

}  // namespace filesend
