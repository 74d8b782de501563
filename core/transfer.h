#pragma once
// The one served file and the state of the one transfer (idle or armed).
// Send and Cancel on the window's thread and the protocol handler on the
// connection threads change it only through these operations.

#include <cstdint>
#include <string>

#include "core/transfer_display.h"

namespace filesend {

class Transfer {
public:
    explicit Transfer(TransferDisplay& display);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Existence test (else the message "文件不存在，请选择文件！" and false),
    // exclusive read-only open (else EFOpenError), progress range and
    // position, the armed buttons; true when armed.
    bool ArmTransfer(const std::string& path);
    // "传输取消...", release, the idle buttons. Safe from any thread.
    void CancelTransfer();
    // Closes the served file once no request is reading it; none open: nothing.
    void ReleaseServedFile();
    // Adds n bytes to the progress, clamped to its range, never wrapping.
    void AdvanceProgress(std::int32_t n);

    bool armed() const;

    // (The protocol handler's access to the served file is declared here by
    // the core: size, and reading a chunk at an offset.)
};

}  // namespace filesend
