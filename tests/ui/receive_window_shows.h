#pragma once
// Checks of what the receive window draws of a file's name and digest, run
// at scale factor 1 (receive_window_shows_test.cpp) and 2
// (receive_window_scaled_test.cpp).

#include <string>

#include "receive_window_fixture.h"

namespace filesend::test_support {

class ReceiveWindowShows : public ReceiveWindowTest {
protected:
    // A run that names the file in the status bar, then waits for Cancel.
    void start_receiving(const std::string& name);
    // A run that ends with the file whole under the name, its digest all 'd'.
    void finish_receive(const std::string& name);

    void expect_names_drawn_whole();
    void expect_long_saved_name_cut();
    void expect_whole_digest();
};

}  // namespace filesend::test_support
