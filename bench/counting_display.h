/*
 * Stands in for a front end at almost no cost: status calls bump a counter, and progress values
 * are clamped and stored. The figures are relaxed atomics, so threads may read and write them
 * without a lock, but no order between separate figures is promised. The window hands a cancel
 * press straight to the transfer.
 */
#pragma once
// A display that only counts, so the service's own cost is what gets
// measured, and a window that names the served file and cancels through the
// transfer.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/transfer.h"
#include "core/transfer_display.h"

namespace filesend::bench {

class CountingDisplay final : public TransferDisplay {
public:
    void set_status_text(std::string_view) override {
        status_texts_.fetch_add(1, std::memory_order_relaxed);
    }
    void set_progress_max(std::int32_t max) override {
        // A negative maximum becomes 0, because std::clamp needs its upper bound to be no less
        // than its lower one.
        max_.store(std::max(max, 0), std::memory_order_relaxed);
    }
    void set_progress_position(std::int32_t position) override {
        // With the initial maximum of 100, 150 is stored as 100 and -5 as 0.
        position_.store(std::clamp(position, 0, max_.load(std::memory_order_relaxed)),
                        std::memory_order_relaxed);
    }
    std::int32_t progress_position() const override {
        return position_.load(std::memory_order_relaxed);
    }
    void set_button_enabled(Button, bool) override {}
    void show_message(std::string_view text) override {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    }

    std::int64_t status_texts() const { return status_texts_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> status_texts_{0};
    std::atomic<std::int32_t> max_{100};
    std::atomic<std::int32_t> position_{0};
};

class BenchWindow final : public TransferWindow {
public:
    BenchWindow(std::string path, Transfer& transfer)
        : path_(std::move(path)), transfer_(transfer) {}
    std::string file_name_text() const override { return path_; }
    void press_cancel() override { transfer_.cancel(); }

private:
    std::string path_;
    // Held by reference: the transfer must outlive this window.
    Transfer& transfer_;
};

}  // namespace filesend::bench
