#pragma once
// One accepted client: line input through a buffer that keeps what arrives
// beyond the current line, and replies that each leave in one write.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/connection.h"
#include "net/socket.h"

namespace filesend {

class ServerConnection final : public Connection {
public:
    explicit ServerConnection(Socket socket);

    std::string read_line() override;
    void write_line(std::string_view text) override;
    void write_bytes(std::span<const char> bytes) override;
    std::span<char> send_buffer() override;

    // Owning thread only. "Closed" is the protocol's view: the descriptor
    // itself stays reserved until release(), so that a stop running on
    // another thread can never shut down a descriptor number reused elsewhere.
    bool connected() const { return !closed_; }
    bool end_of_stream_seen() const { return end_of_stream_; }
    void close_socket();
    void release();

    // Any thread, while the owning thread has not released the socket:
    // makes a blocked receive or send of the owning thread return.
    void wake() const;

    // For inspecting the accepted socket's options.
    const Socket& socket() const { return socket_; }

private:
    // Room for the longest partial line plus one full receive.
    static constexpr std::size_t kInputCapacity =
        static_cast<std::size_t>(kMaxLineLength) + static_cast<std::size_t>(kRecvBufferSize);

    bool take_buffered_line(std::string& line);
    bool next_line_buffered() const;
    void push_held_back_reply();
    void receive_more();
    void send(std::span<const char> bytes);
    [[noreturn]] void fail_closed() const;

    Socket socket_;
    // Both buffers are left uninitialised: pages the kernel never has to back
    // keep a thousand idle connections cheap.
    std::unique_ptr<char[]> input_;
    std::size_t input_begin_ = 0;
    std::size_t input_end_ = 0;
    std::unique_ptr<char[]> send_buffer_;
    std::string line_out_;
    bool reply_held_back_ = false;
    bool closed_ = false;
    bool end_of_stream_ = false;
};

}  // namespace filesend
