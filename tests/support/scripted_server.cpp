/*
 * Serves real loopback connections from a background thread. The constructor opens the listener
 * and starts serve, which accepts clients one after another and runs the script on each through a
 * ScriptPeer. file_server_script builds a script that answers BEGIN with size and name, ignores
 * END and takes other lines as offsets, for which it sends chunks read through a ServedContent.
 * Its optional limit cuts the data off part way to imitate a failing server.
 */
#include "tests/support/scripted_server.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace filesend::test_support {
namespace {

constexpr std::int64_t kChunk = 32768;

}  // namespace

std::optional<std::string> ScriptPeer::read_line() {
    for (;;) {
        // Bytes after the line feed stay in pending_ for the next call: "12\r\n34" returns "12"
        // and keeps "34". A tail without a line feed is not returned when the stream ends.
        const std::size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        char buffer[4096];
        Received got;
        try {
            got = socket_.receive(buffer, sizeof buffer);
        } catch (const std::runtime_error&) {
            return std::nullopt;  // a failed receive ends the script like a gone client
        }
        if (got.end_of_stream || got.retry) return std::nullopt;
        pending_.append(buffer, got.count);
    }
}

bool ScriptPeer::send(std::string_view bytes) { return socket_.send_all(bytes); }

ScriptedServer::ScriptedServer(Script script, std::chrono::milliseconds timeout, int clients)
    : timeout_(timeout),
      clients_(clients),
      listener_(TestSocket::listen_on_loopback(4)),
      port_(listener_.local_port()) {
    // Started last, since serve uses the members set above. The socket already listens, so a
    // client may connect as soon as the constructor returns.
    thread_ = std::jthread([this, script = std::move(script)] { serve(script); });
}

ScriptedServer::~ScriptedServer() { join(); }

void ScriptedServer::join() {
    // The check lets a test join early and the destructor call this again.
    if (thread_.joinable()) thread_.join();
}

void ScriptedServer::serve(const Script& script) {
    for (int served = 0; served < clients_; ++served) {
        // The timeout applies to each awaited client anew; when none comes, serving ends.
        if (!listener_.wait_readable(timeout_)) return;
        const TestSocket client = listener_.accept();
        if (!client.is_open()) return;
        client.set_timeouts(timeout_);
        // As the service does: a chunk's last segment must not wait for the
        // client's delayed acknowledgement.
        client.set_no_delay();
        ScriptPeer peer(client);
        // Runs on this thread, so the next client is not accepted until the script returns.
        script(peer);
    }
}

ServedContent content_of(std::string bytes) {
    // Taken before bytes is moved into the closure below.
    const auto size = static_cast<std::int64_t>(bytes.size());
    return {size, [bytes = std::move(bytes)](std::int64_t offset, std::int64_t length) {
                return bytes.substr(static_cast<std::size_t>(offset),
                                    static_cast<std::size_t>(length));
            }};
}

ServedContent content_of_file(const std::filesystem::path& path) {
    // Shared because a stream cannot be copied but the closure must be copyable; copies use the
    // same stream and position, hence the seek on every read.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (!*file) throw std::runtime_error("cannot open " + path.string());
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    return {
        size, [file](std::int64_t offset, std::int64_t length) {
            std::string bytes(static_cast<std::size_t>(length), '\0');
            // A read past the end leaves the fail bit set, which would make the next seek fail.
            file->clear();
            file->seekg(offset);
            file->read(bytes.data(), length);
            // Keeps only the bytes really read, should the file have become shorter.
            bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file->gcount(), 0)));
            return bytes;
        }};
}

ScriptedServer::Script file_server_script(std::string name, ServedContent content,
                                          std::optional<std::int64_t> stop_after,
                                          AfterStop after_stop, ScriptHooks hooks) {
    return [name = std::move(name), content = std::move(content), stop_after, after_stop,
            hooks = std::move(hooks)](ScriptPeer& peer) {
        // Counts per run of the script, so each connection starts from 0 against stop_after.
        std::int64_t sent = 0;
        while (const auto line = peer.read_line()) {
            if (hooks.on_line) hooks.on_line(*line);
            if (*line == "BEGIN") {
                peer.send(std::to_string(content.size) + "|" + name + "\r\n");
                continue;
            }
            if (*line == "END") continue;
            std::int64_t offset = 0;
            const auto [end, ec] =
                std::from_chars(line->data(), line->data() + line->size(), offset);
            // The whole line must be a number from 0 to the size: "12x" or "-1" ends the script.
            // An offset equal to the size passes and yields an empty chunk.
            if (ec != std::errc{} || end != line->data() + line->size() || offset < 0 ||
                offset > content.size) {
                return;
            }
            if (stop_after && sent >= *stop_after) continue;  // hanging: read on, send nothing
            // For a size of 100000, offset 98304 leaves 1696 bytes. With stop_after 40000, a first
            // chunk of 32768 is followed by one cut to 7232.
            auto n = std::min(kChunk, content.size - offset);
            if (stop_after && sent + n > *stop_after) n = *stop_after - sent;
            peer.send(content.read(offset, n));
            sent += n;
            if (stop_after && sent >= *stop_after && after_stop != AfterStop::hang) {
                // Has to be requested before returning, as the connection ends after the script
                // does.
                if (after_stop == AfterStop::reset) peer.reset_on_close();
                return;
            }
        }
    };
}

ScriptedServer::Script file_server_script(std::string name, std::string content,
                                          std::optional<std::int64_t> stop_after) {
    return file_server_script(std::move(name), content_of(std::move(content)), stop_after);
}

}  // namespace filesend::test_support
