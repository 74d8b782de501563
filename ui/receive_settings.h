#pragma once
// What the receive window remembers between runs, in QSettings: the folder
// it saved into and the last few senders.

#include "controller/receive_view.h"

namespace filesend {

class ReceiveSettings final : public ReceiveMemory {
public:
    std::optional<std::string> folder() const override;
    void remember_folder(const std::string& folder) override;
    std::vector<std::string> senders() const override;
    void remember_senders(const std::vector<std::string>& senders) override;
};

}  // namespace filesend
