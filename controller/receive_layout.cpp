#include "controller/receive_layout.h"

#include <algorithm>
#include <cstddef>

namespace filesend {
namespace {

constexpr int kProgressBarHeight = 16;
constexpr int kStatusBarHeight = 19;

// Indexed by ReceivePart; the bars' tops and widths are set from the client
// area. Three rows of boxes and buttons as in the send window (a label
// above each box, 48 px from one row to the next, the buttons' right column
// at 336), then the row of the received file.
constexpr ReceivePlaces kDesignPlaces{{
    {16, 24, 217, 20},   // host_box
    {248, 24, 73, 20},   // port_edit
    {16, 72, 305, 20},   // folder_edit
    {336, 72, 75, 25},   // browse_button
    {16, 104, 75, 25},   // receive_button
    {104, 104, 75, 25},  // cancel_button
    {336, 104, 75, 25},  // exit_button
    {16, 152, 217, 20},  // sha256_edit
    {248, 152, 75, 25},  // copy_button
    {336, 152, 75, 25},  // open_folder_button
    {16, 8, 36, 12},     // host_label
    {248, 8, 36, 12},    // port_label
    {16, 56, 48, 12},    // folder_label
    {16, 136, 305, 12},  // received_label
    {0, 183, 434, kProgressBarHeight},
    {0, 199, 434, kStatusBarHeight},
}};

}  // namespace

ReceivePlaces receive_layout(PixelSize client, LayoutScale scale) {
    ReceivePlaces places{};
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = scaled(kDesignPlaces[i], scale);
    PixelRect& status = places[static_cast<std::size_t>(ReceivePart::status_bar)];
    PixelRect& progress = places[static_cast<std::size_t>(ReceivePart::progress_bar)];
    status.width = client.width;
    status.top = client.height - status.height;
    progress.width = client.width;
    progress.top = status.top - progress.height;
    return places;
}

PixelSize receive_minimum_client_size(LayoutScale scale) {
    const PixelSize client = scaled(kReceiveDesignClientSize, scale);
    const auto places = receive_layout(client, scale);
    int left = client.width;
    int right = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto part = static_cast<ReceivePart>(i);
        if (part == ReceivePart::progress_bar || part == ReceivePart::status_bar) continue;
        left = std::min(left, places[i].left);
        right = std::max(right, places[i].left + places[i].width);
    }
    return {right + left, client.height};
}

}  // namespace filesend
