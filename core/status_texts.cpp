#include "core/status_texts.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace filesend {
namespace {

constexpr const char* kPositionPattern = "当前传输位置%.*s/大小%" PRId64;

}  // namespace

void show_position_text(TransferDisplay& display, std::string_view command_word,
                        std::int64_t size) {
    const int word_length = static_cast<int>(command_word.size());
    char small[160];
    const int length = std::snprintf(small, sizeof small, kPositionPattern, word_length,
                                     command_word.data(), size);
    if (length < 0) return;
    if (static_cast<std::size_t>(length) < sizeof small) {
        display.set_status_text(std::string_view(small, static_cast<std::size_t>(length)));
        return;
    }
    // A line may hold up to 16384 bytes of blanks and zeros around its number.
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(large.data(), large.size(), kPositionPattern, word_length, command_word.data(),
                  size);
    large.pop_back();
    display.set_status_text(large);
}

}  // namespace filesend
