#pragma once
// The one served file and the state of the one transfer (idle or armed).
// Send and Cancel on the window's thread and the protocol handler on the
// connection threads change it only through these operations.

#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>

#include "core/served_file.h"
#include "core/transfer_display.h"

namespace filesend {

// What an offset request read: the served file's size and the chunk's length.
struct Chunk {
    std::int64_t file_size = 0;
    std::int32_t length = 0;
};

class Transfer {
public:
    explicit Transfer(TransferDisplay& display);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Existence test (else the message "文件不存在，请选择文件！" and false),
    // exclusive read-only open (else OpenFailed), progress range and
    // position, the armed buttons; true when armed.
    bool arm(const std::string& path);
    // "传输取消...", release, the idle buttons. Safe from any thread.
    void cancel();
    // Closes the served file once no request is reading it; none open: nothing.
    void release();
    // Adds n bytes to the progress, clamped to its range, never wrapping.
    void advance_progress(std::int32_t n);

    bool armed() const;

    // The served file's full size; NoServedFile "No file is being served"
    // when none is open.
    std::int64_t served_file_size() const;

    // Reads the chunk at the offset, min(size - offset, limit) bytes, into the
    // start of the buffer while holding the file against a release, and
    // returns before anything is sent. NoServedFile when none is open;
    // NoDataToRead "No data to read." for a negative offset, an offset
    // past the end or a short read. The limit is cut to the buffer's size.
    Chunk read_chunk(std::int64_t offset, std::int32_t limit, std::span<char> buffer) const;

private:
    void show_armed_buttons();
    void show_idle_buttons();
    void reset_progress(std::int64_t size);
    std::shared_lock<std::shared_mutex> lock_for_reading() const;
    // Swaps the served file under the exclusive side; the caller closes the
    // old one after the lock is let go.
    std::optional<ServedFile> exchange_served_file(std::optional<ServedFile> next);

    TransferDisplay& display_;

    // Requests read under the shared side, a release takes the exclusive
    // side: it waits for reads in flight, and later requests find no file.
    // The rwlock prefers readers, so a steady stream of requests could keep a
    // release waiting for ever; readers and the releaser pass the gate first,
    // and a release that holds the gate lets no new reader in.
    mutable std::mutex file_gate_;
    mutable std::shared_mutex file_mutex_;
    std::optional<ServedFile> served_file_;

    // The bar holds 32 bits; larger files are shown scaled down by a shift,
    // so bytes are counted here and the bar gets the shifted count.
    std::mutex progress_mutex_;
    std::int64_t progress_bytes_ = 0;
    std::int64_t progress_limit_ = 0;
    int progress_shift_ = 0;
};

}  // namespace filesend
