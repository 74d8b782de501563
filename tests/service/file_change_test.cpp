// A served file that another program rewrites while it is offered: the
// sender notices it once, and a server that keeps serving offers the new
// version to receivers that begin after the file has settled.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "core/status_texts.h"
#include "service/file_service.h"
#include "tests/support/state_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::wait_until;

constexpr std::int64_t kChunk = kMaxChunkSize;
constexpr std::int64_t kFileSize = 8 * kChunk + 77;

// Writes over bytes in place, as an editor that saves into the same file
// does; the file stays the one served.
void overwrite(const std::string& path, std::int64_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) throw std::runtime_error("cannot overwrite " + path);
}

class ChangedFile : public ::testing::TestWithParam<OnChange> {
protected:
    ChangedFile() : service(OnEnd::keep_serving, GetParam()) {
        service.set_change_listener(shown.listener());
        service.set_offer_listener([this](OfferEvent event) {
            const std::lock_guard lock(mutex);
            events.push_back(event);
        });
        service.set_timings(kReceiverSilenceLimit, 100ms);
        if (!service.arm(file.path())) throw std::runtime_error("not armed");
        service.start_on_any_port();
    }

    std::vector<OfferEvent> told() {
        const std::lock_guard lock(mutex);
        return events;
    }
    std::string fetch_whole() {
        FetchClient client("127.0.0.1", service.port(), 5000ms);
        client.set_receive_timeout(5000ms);
        std::string received;
        const std::int64_t size = client.begin().size;
        client.fetch(0, size, 4, [&](std::int64_t, std::span<const char> bytes) {
            received.append(bytes.data(), bytes.size());
        });
        client.end();
        return received;
    }
    // A fetch that is half-way when the file changes under it.
    void change_mid_transfer(const std::string& new_bytes) {
        FetchClient client("127.0.0.1", service.port(), 5000ms);
        client.set_receive_timeout(5000ms);
        ASSERT_EQ(client.begin().size, kFileSize);
        client.fetch(0, 3 * kChunk, 2, [](std::int64_t, std::span<const char>) {});
        overwrite(file.path(), 5 * kChunk, new_bytes);
        EXPECT_THROW(
            client.fetch(3 * kChunk, kFileSize, 2, [](std::int64_t, std::span<const char>) {}),
            FetchError);
    }

    test_support::PatternFile file{"a.bin", static_cast<std::size_t>(kFileSize)};
    std::mutex mutex;
    std::vector<OfferEvent> events;
    StateRecorder shown;  // before the service, whose threads report to it
    FileService service;
};

TEST_P(ChangedFile, IsNoticedOnceAndTheOldVersionGivenUp) {
    change_mid_transfer("changed");
    ASSERT_TRUE(wait_until([&] { return !told().empty(); }));
    EXPECT_EQ(told().front(), OfferEvent::file_changed);
    const std::vector<std::string> texts = shown.status_texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(kStatusFileChanged)), 1);
    if (GetParam() == OnChange::give_up) {
        EXPECT_FALSE(service.display_state().armed);
        EXPECT_EQ(service.display_state().status_text, kStatusFileChanged);
        // No receiver gets anything of it until the user offers it again.
        EXPECT_THROW(fetch_whole(), FetchError);
        EXPECT_EQ(told(), std::vector<OfferEvent>{OfferEvent::file_changed});
    }
}

TEST_P(ChangedFile, ALaterFetchGetsTheNewVersionExactOnceItIsOfferedAgain) {
    if (GetParam() == OnChange::give_up) {
        change_mid_transfer("new!");
        ASSERT_TRUE(wait_until([&] { return !told().empty(); }));
        ASSERT_TRUE(service.arm(file.path()));  // the user's Send
    } else {
        change_mid_transfer("new!");
        ASSERT_TRUE(wait_until([&] { return told().size() == 2; }));
        EXPECT_EQ(told(), (std::vector<OfferEvent>{OfferEvent::file_changed,
                                                   OfferEvent::new_version_offered}));
        EXPECT_TRUE(service.display_state().armed);
    }
    std::string expected = file.bytes();
    expected.replace(5 * kChunk, 4, "new!");
    EXPECT_TRUE(fetch_whole() == expected);
    // And once more: the new version is served for good, not noticed again.
    EXPECT_TRUE(fetch_whole() == expected);
}

// A file still being written is offered only once it has stayed as it is.
TEST(ChangedFileSettling, TheNewVersionWaitsUntilTheWritingStops) {
    test_support::PatternFile file{"a.bin", static_cast<std::size_t>(kFileSize)};
    std::atomic<int> offered{0};
    FileService service(OnEnd::keep_serving, OnChange::offer_new_version);
    service.set_offer_listener([&](OfferEvent event) {
        if (event == OfferEvent::new_version_offered) ++offered;
    });
    service.set_timings(kReceiverSilenceLimit, 300ms);
    ASSERT_TRUE(service.arm(file.path()));
    service.start_on_any_port();
    FetchClient client("127.0.0.1", service.port(), 5000ms);
    client.set_receive_timeout(5000ms);
    ASSERT_EQ(client.begin().size, kFileSize);
    overwrite(file.path(), 0, "a");
    EXPECT_THROW(client.fetch(0, kChunk, 1, [](std::int64_t, std::span<const char>) {}),
                 FetchError);
    // A writer that keeps at it, more often than the settle time.
    const auto writing_until = OfferClock::now() + 900ms;
    for (int write = 0; OfferClock::now() < writing_until && write < 100; ++write) {
        overwrite(file.path(), 0, std::string(1, static_cast<char>('b' + write % 20)));
        EXPECT_EQ(offered.load(), 0) << write;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(wait_until([&] { return offered.load() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Policies, ChangedFile,
                         ::testing::Values(OnChange::give_up, OnChange::offer_new_version),
                         [](const auto& info) {
                             return info.param == OnChange::give_up ? std::string("GiveUp")
                                                                    : std::string("OfferNew");
                         });

}  // namespace
}  // namespace filesend
