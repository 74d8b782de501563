#pragma once
// What the protocol handler needs of the window, for the serve program: the
// file-name text is FILE as given, and Cancel releases the file.

#include <string>

#include "core/transfer.h"
#include "core/transfer_display.h"

namespace filesend {

class ServeWindow : public TransferWindow {
public:
    ServeWindow(std::string file_name, Transfer& transfer)
        : file_name_(std::move(file_name)), transfer_(transfer) {}

    std::string file_name_text() const override { return file_name_; }
    void press_cancel() override { transfer_.cancel(); }

private:
    const std::string file_name_;
    Transfer& transfer_;
};

}  // namespace filesend
