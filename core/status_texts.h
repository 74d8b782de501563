#pragma once
// The texts the transfer shows. Only shown, never sent, so they are kept in UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/display_state.h"

namespace filesend {

inline constexpr std::string_view kFileMissingMessage = "文件不存在，请选择文件！";
inline constexpr std::string_view kStatusPreparing = "准备传输...";
inline constexpr std::string_view kStatusCancelled = "传输取消...";
inline constexpr std::string_view kStatusCompleted = "传输完成...";
// The served file changed: the old version is given up, and Send offers the new one.
inline constexpr std::string_view kStatusFileChanged = "文件已改变，按傳送!提供新版本...";

// The fixed text of a status kind; empty for none and for position, whose
// text is made per chunk.
std::string_view status_text_of(StatusKind kind);

// Puts "当前传输位置<command word>/大小<size>" into text, reusing its storage.
void put_position_text(std::string& text, std::string_view command_word, std::int64_t size);

// The state as front ends show it, its status text made from its kind.
DisplayState display_state_of(const TransferState& state);

}  // namespace filesend
