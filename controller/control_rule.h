#pragma once
// The rule every window follows when a state changes which controls take
// input: where the keyboard focus goes when the control holding it is
// disabled, and the order of the changes that bring the controls to the
// state. Each window feeds it its own table.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace filesend {

// A window's controls as the rule takes them: Part is the window's enum of
// controls, Enabled its record of which take input.
template <typename Part, typename Enabled>
struct ControlTable {
    // The controls that take the focus, in Tab order.
    std::span<const Part> tab_order;
    // The controls a state enables or disables, in the order they change.
    std::span<const Part> switched;
    // A disabled control hands the focus to its partner, when that one is
    // enabled, before the Tab order is asked.
    std::span<const std::pair<Part, Part>> partners;
    bool (*is_enabled)(Part part, const Enabled& enabled) = nullptr;
};

// One step of bringing the controls to a state, for the view to take as given.
template <typename Part>
struct ControlChange {
    enum class Kind { enable, focus, disable };

    Kind kind = Kind::enable;
    Part control{};

    bool operator==(const ControlChange&) const = default;
};

// When the focused control is disabled, the focus goes to its partner, else
// on in Tab order to the next control that stays enabled. Nothing when it
// need not move.
template <typename Part, typename Enabled>
std::optional<Part> focus_after(const ControlTable<Part, Enabled>& table,
                                std::type_identity_t<std::optional<Part>> focused,
                                const Enabled& enabled) {
    const auto is_on = [&](Part part) { return table.is_enabled(part, enabled); };
    if (!focused || is_on(*focused)) return std::nullopt;
    for (const auto& [part, partner] : table.partners) {
        if (part == *focused && is_on(partner)) return partner;
    }
    const std::span<const Part> order = table.tab_order;
    const auto at = static_cast<std::size_t>(std::ranges::find(order, *focused) - order.begin());
    for (std::size_t step = 1; step < order.size(); ++step) {
        const Part next = order[(at + step) % order.size()];
        if (is_on(next)) return next;
    }
    return std::nullopt;
}

// The controls enabled first, then the focus moved, then the controls
// disabled: a toolkit drops the focus of a control it disables, so the focus
// of one being disabled passes to one already enabled and never lands nowhere.
template <typename Part, typename Enabled>
std::vector<ControlChange<Part>> control_changes(const ControlTable<Part, Enabled>& table,
                                                 const Enabled& enabled,
                                                 std::type_identity_t<std::optional<Part>> focus) {
    using Kind = typename ControlChange<Part>::Kind;
    std::vector<ControlChange<Part>> changes;
    for (const Part part : table.switched) {
        if (table.is_enabled(part, enabled)) changes.push_back({Kind::enable, part});
    }
    if (focus) changes.push_back({Kind::focus, *focus});
    for (const Part part : table.switched) {
        if (!table.is_enabled(part, enabled)) changes.push_back({Kind::disable, part});
    }
    return changes;
}

}  // namespace filesend
