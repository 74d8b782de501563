#pragma once
// A one-connection server on 127.0.0.1 with a free port, whose answers are a
// test's own script: a well-behaved file server, one that stops halfway, or a
// hostile one. Every wait is bounded so that a broken client fails a test
// instead of hanging it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/test_socket.h"

namespace filesend::test_support {

// The server's end of the accepted connection.
class ScriptPeer {
public:
    explicit ScriptPeer(const TestSocket& socket) : socket_(socket) {}
    // The next line without its LF (and a CR before it); nullopt when the
    // client closed or nothing came within the timeout.
    std::optional<std::string> read_line();
    // false when the client is gone.
    bool send(std::string_view bytes);
    // The connection then ends with a reset (SO_LINGER 0) instead of a FIN,
    // right after the last bytes sent.
    void reset_on_close() const { socket_.set_linger_zero(); }

private:
    const TestSocket& socket_;
    std::string pending_;
};

class ScriptedServer {
public:
    using Script = std::function<void(ScriptPeer&)>;
    static constexpr std::chrono::milliseconds kTimeout{5000};

    // Listens at once; accepts `clients` clients in turn (waiting at most
    // `timeout` for each) and runs the script on each in a thread of its own,
    // each read and send waiting at most `timeout` too; closes each
    // connection after its script.
    explicit ScriptedServer(Script script, std::chrono::milliseconds timeout = kTimeout,
                            int clients = 1);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::uint16_t port() const { return port_; }
    // Waits for the script to end (bounded by the peer's timeouts).
    void join();

private:
    void serve(const Script& script);

    std::chrono::milliseconds timeout_;
    int clients_;
    TestSocket listener_;
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

// What a scripted file server offers: `size` bytes, read piece by piece.
struct ServedContent {
    std::int64_t size = 0;
    std::function<std::string(std::int64_t offset, std::int64_t length)> read;
};
ServedContent content_of(std::string bytes);
// Read with pread while serving, so that a large (sparse) file never sits in memory.
ServedContent content_of_file(const std::filesystem::path& path);

// What the server does once it has sent `stop_after` bytes of chunks.
enum class AfterStop {
    close,  // ends the connection, mid-chunk
    reset,  // ends the connection with a reset right after its last bytes
    hang,   // sends nothing more but keeps the connection until the client leaves
};

// What a test learns of a file server script as it runs. Read it once the
// server is joined.
struct ScriptHooks {
    // Runs for every line received, before it is answered.
    std::function<void(const std::string& line)> on_line;
};

// A script that answers like a correct server of `content` named `name`:
// BEGIN, offsets (decimal), END; anything else closes. Stops answering after
// `stop_after` bytes of chunks when given.
ScriptedServer::Script file_server_script(std::string name, ServedContent content,
                                          std::optional<std::int64_t> stop_after = {},
                                          AfterStop after_stop = AfterStop::close,
                                          ScriptHooks hooks = {});
ScriptedServer::Script file_server_script(std::string name, std::string content,
                                          std::optional<std::int64_t> stop_after = {});

}  // namespace filesend::test_support
