// The sender's side of the protocol: the input is every byte one receiver
// sends, read by the real line rules over an in-memory connection, and each
// line is answered by the protocol handler from a small served file until
// the input is used up or a line ends the connection. Each answer is checked
// against what the line asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/protocol_handler.h"
#include "core/transfer.h"
#include "protocol/checked_integer_text.h"
#include "protocol/chunk_size.h"
#include "protocol/command_word.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/memory_connection.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

using fuzz::require;

// One whole chunk and a part of one.
constexpr std::size_t kServedSize = 40000;
constexpr std::string_view kServedName = "served.bin";

// The served file, made once in a folder of its own and removed at exit.
struct ServedFixture {
    test_support::TempDir folder;
    std::string path = folder.write_pattern_file(std::string(kServedName), kServedSize);
    Transfer transfer;
};

ServedFixture& served() {
    static ServedFixture file;
    if (!file.transfer.armed()) {
        require(file.transfer.arm(file.path), "the served file arms");
    }
    return file;
}

// The in-memory connection, remembering the last line it gave out.
class RecordingConnection : public Connection {
public:
    explicit RecordingConnection(std::string input) : inner_(std::move(input)) {}

    std::string read_line() override {
        last_line_ = inner_.read_line();
        return last_line_;
    }
    void write_line(std::string_view text) override { inner_.write_line(text); }
    void write_bytes(std::span<const char> bytes) override { inner_.write_bytes(bytes); }
    std::span<char> send_buffer() override { return inner_.send_buffer(); }

    const std::string& last_line() const { return last_line_; }
    const std::vector<std::string>& writes() const { return inner_.writes(); }

private:
    MemoryConnection inner_;
    std::string last_line_;
};

std::optional<std::int64_t> requested_offset(const std::string& line) {
    return parse_integer_text64(command_word(line));
}

// What one answered line wrote, `before` being the count of writes before it.
void check_answer(Request request, const RecordingConnection& connection, std::size_t before) {
    const std::string word = command_word(connection.last_line());
    const std::size_t new_writes = connection.writes().size() - before;
    switch (request) {
        case Request::begin:
            require(word == "BEGIN", "only BEGIN is answered with the header");
            require(new_writes == 1, "BEGIN is answered with one write");
            require(connection.writes().back() ==
                        std::to_string(kServedSize) + "|" + std::string(kServedName) + "\r\n",
                    "BEGIN's answer is the size and the name");
            return;
        case Request::end:
        case Request::cancel:
            require(word == (request == Request::end ? "END" : "CANCEL"), "END and CANCEL by name");
            require(new_writes == 0, "END and CANCEL are not answered");
            return;
        case Request::chunk: {
            const std::optional<std::int64_t> offset = requested_offset(connection.last_line());
            require(offset.has_value(), "a chunk is answered only for an integer text");
            require(*offset >= 0 && *offset <= static_cast<std::int64_t>(kServedSize),
                    "a chunk is answered only for an offset within the file");
            const auto length =
                std::min<std::size_t>(static_cast<std::size_t>(kMaxChunkSize),
                                      kServedSize - static_cast<std::size_t>(*offset));
            require(new_writes == (length > 0 ? 1u : 0u), "a chunk goes in one write");
            if (length > 0) {
                require(connection.writes().back() == test_support::pattern_bytes(*offset, length),
                        "a chunk holds the file's bytes at the offset");
            }
            return;
        }
    }
}

}  // namespace
}  // namespace filesend

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace filesend;
    ServedFixture& file = served();
    RecordingConnection connection(std::string(reinterpret_cast<const char*>(data), size));
    ProtocolHandler handler(file.transfer, OnEnd::keep_serving);
    for (;;) {
        const std::size_t before = connection.writes().size();
        try {
            check_answer(handler.serve_request(connection), connection, before);
        } catch (const ConnectionClosed&) {
            return 0;  // the input is used up
        } catch (const LineTooLong&) {
            return 0;
        } catch (const NotANumber&) {
            fuzz::require(!requested_offset(connection.last_line()),
                          "only a line that is no integer text is no number");
            return 0;
        } catch (const NoDataToRead&) {
            const std::optional<std::int64_t> offset = requested_offset(connection.last_line());
            fuzz::require(
                offset && (*offset < 0 || *offset > static_cast<std::int64_t>(kServedSize)),
                "only an offset outside the file has no data");
            return 0;
        }
    }
}
