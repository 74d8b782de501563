#pragma once
// The texts the transfer shows. Only shown, never sent, so they are kept in UTF-8.

#include <cstdint>
#include <string_view>

#include "core/transfer_display.h"

namespace filesend {

inline constexpr std::string_view kFileMissingMessage = "文件不存在，请选择文件！";
inline constexpr std::string_view kStatusPreparing = "准备传输...";
inline constexpr std::string_view kStatusCancelled = "传输取消...";
inline constexpr std::string_view kStatusCompleted = "传输完成...";

// Shows "当前传输位置<command word>/大小<size>", without allocating once the
// calling thread has shown one.
void show_position_text(TransferDisplay& display, std::string_view command_word, std::int64_t size);

}  // namespace filesend
