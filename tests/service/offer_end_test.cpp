// One offer, several receivers: an END ends the offer only once no other
// receiver that began it is still receiving, through real clients on a
// loopback port.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client/fetch_client.h"
#include "core/status_texts.h"
#include "service/file_service.h"
#include "tests/support/loopback_client.h"
#include "tests/support/state_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackClient;
using test_support::wait_until;

constexpr std::int64_t kChunk = kMaxChunkSize;
constexpr std::int64_t kFileSize = 12 * kChunk + 345;

// The window's service serving one armed file on a port the system picked.
class ArmedService {
public:
    explicit ArmedService(OnEnd on_end = OnEnd::release_file,
                          OfferClock::duration silence = kReceiverSilenceLimit)
        : service(on_end) {
        service.set_change_listener(shown.listener());
        service.set_timings(silence, 1s);
        if (!service.arm(file.path())) throw std::runtime_error("not armed");
        service.start_on_any_port();
    }

    std::uint16_t port() const { return service.port(); }
    std::string header() const { return std::to_string(kFileSize) + "|a.bin\r\n"; }
    bool shows_complete() const { return shown.status_text() == kStatusCompleted; }

    test_support::PatternFile file{"a.bin", static_cast<std::size_t>(kFileSize)};
    StateRecorder shown;  // before the service, whose threads report to it
    FileService service;
};

// A receiver that fetches with the real client, keeping what it got.
class Receiver {
public:
    explicit Receiver(std::uint16_t port) : client_("127.0.0.1", port, 5000ms) {
        client_.set_receive_timeout(5000ms);
    }

    std::int64_t begin() { return client_.begin().size; }
    void fetch(std::int64_t from, std::int64_t to) {
        client_.fetch(from, to, 4, [this](std::int64_t, std::span<const char> bytes) {
            received_.append(bytes.data(), bytes.size());
        });
    }
    void end() { client_.end(); }
    const std::string& received() const { return received_; }

private:
    FetchClient client_;
    std::string received_;
};

TEST(OfferEndTest, AnEndWaitsForAReceiverStillMidWayWhichGetsEveryByte) {
    ArmedService served;
    Receiver first(served.port());
    Receiver second(served.port());
    ASSERT_EQ(first.begin(), kFileSize);
    ASSERT_EQ(second.begin(), kFileSize);
    second.fetch(0, 5 * kChunk);

    first.fetch(0, kFileSize);
    first.end();
    ASSERT_TRUE(wait_until([&] { return served.shows_complete(); }));
    // The file stays armed for the second, and the window can say so.
    EXPECT_TRUE(served.service.display_state().armed);
    EXPECT_EQ(served.service.display_state().still_receiving, 1);
    EXPECT_FALSE(served.service.offer_ended());

    second.fetch(5 * kChunk, kFileSize);
    EXPECT_TRUE(first.received() == served.file.bytes());
    EXPECT_TRUE(second.received() == served.file.bytes());
    second.end();
    ASSERT_TRUE(wait_until([&] { return !served.shown.armed(); }));
    EXPECT_TRUE(served.service.offer_ended());
    EXPECT_EQ(served.service.display_state().still_receiving, 0);
    // The last END ends it with the texts a lone receiver's END shows.
    const std::vector<std::string> texts = served.shown.status_texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], kStatusCancelled);
    EXPECT_EQ(texts.back(), kStatusCompleted);
}

// What the other connection did, and what it does once the first receiver
// has sent END; in each row the other does not hold the offer (any more),
// so the END ends it.
struct OtherReceiver {
    const char* name;
    OfferClock::duration silence_limit;
    std::function<void(LoopbackClient& other, ArmedService& served)> before_end;
    std::function<void(LoopbackClient& other)> after_end;
};

// Names the row in the test's name instead of dumping its bytes.
void PrintTo(const OtherReceiver& row, std::ostream* out) { *out << row.name; }

void begin_offer(LoopbackClient& other, ArmedService& served) {
    other.send_line("BEGIN");
    if (other.receive(served.header().size()).bytes != served.header()) {
        throw std::runtime_error("no header");
    }
}

class OfferHolders : public ::testing::TestWithParam<OtherReceiver> {};

TEST_P(OfferHolders, TheEndEndsTheOfferOnceTheOtherHoldsItNoLonger) {
    const OtherReceiver& row = GetParam();
    ArmedService served(OnEnd::release_file, row.silence_limit);
    LoopbackClient other(served.port());
    row.before_end(other, served);

    Receiver first(served.port());
    ASSERT_EQ(first.begin(), kFileSize);
    first.fetch(0, kFileSize);
    first.end();
    row.after_end(other);
    ASSERT_TRUE(wait_until([&] { return !served.shown.armed(); }));
    EXPECT_TRUE(first.received() == served.file.bytes());
    EXPECT_TRUE(served.service.offer_ended());
    const std::vector<std::string> texts = served.shown.status_texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], kStatusCancelled);
    EXPECT_EQ(texts.back(), kStatusCompleted);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OfferHolders,
    ::testing::Values(OtherReceiver{
                          "NeverSentBegin", kReceiverSilenceLimit,
                          [](LoopbackClient& other, ArmedService&) { other.send("0\r\n"); },
                          [](LoopbackClient&) {}},
                      OtherReceiver{"BeganAnEarlierArming", kReceiverSilenceLimit,
                                    [](LoopbackClient& other, ArmedService& served) {
                                        begin_offer(other, served);
                                        // Cancel and Send again: the same file, another arming.
                                        served.service.cancel();
                                        if (!served.service.arm(served.file.path())) {
                                            throw std::runtime_error("not armed");
                                        }
                                    },
                                    [](LoopbackClient&) {}},
                      OtherReceiver{"LeftWithoutEnd", kReceiverSilenceLimit, begin_offer,
                                    [](LoopbackClient& other) { other.close(); }},
                      OtherReceiver{"EndedItsConnectionFirst", kReceiverSilenceLimit,
                                    [](LoopbackClient& other, ArmedService& served) {
                                        begin_offer(other, served);
                                        other.close();
                                    },
                                    [](LoopbackClient&) {}},
                      OtherReceiver{"FellSilent", 300ms, begin_offer, [](LoopbackClient&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A receiver that keeps asking keeps its claim however long it takes: only
// silence lets it lapse.
TEST(OfferEndTest, AReceiverThatKeepsAskingOutlastsTheSilenceLimit) {
    constexpr auto kSilenceLimit = 300ms;
    ArmedService served(OnEnd::release_file, kSilenceLimit);
    Receiver first(served.port());
    Receiver second(served.port());
    ASSERT_EQ(first.begin(), kFileSize);
    ASSERT_EQ(second.begin(), kFileSize);
    first.fetch(0, kFileSize);
    first.end();
    ASSERT_TRUE(wait_until([&] { return served.shows_complete(); }));
    // Paced as a slow receiver: a chunk every 100 ms, 13 in all, far past the limit.
    auto next = OfferClock::now();
    for (std::int64_t offset = 0; offset < kFileSize; offset += kChunk) {
        next += 100ms;
        std::this_thread::sleep_until(next);
        second.fetch(offset, std::min(offset + kChunk, kFileSize));
        ASSERT_TRUE(served.service.display_state().armed) << offset;
    }
    EXPECT_TRUE(second.received() == served.file.bytes());
    second.end();
    EXPECT_TRUE(wait_until([&] { return !served.shown.armed(); }));
}

TEST(OfferEndTest, AServerThatKeepsServingStaysArmedAndTellsWhenTheOfferEnded) {
    ArmedService served(OnEnd::keep_serving);
    Receiver first(served.port());
    Receiver second(served.port());
    ASSERT_EQ(first.begin(), kFileSize);
    ASSERT_EQ(second.begin(), kFileSize);
    first.end();
    ASSERT_TRUE(wait_until([&] { return served.shows_complete(); }));
    EXPECT_FALSE(served.service.offer_ended());
    second.fetch(0, kFileSize);
    second.end();
    EXPECT_TRUE(wait_until([&] { return served.service.offer_ended(); }));
    EXPECT_TRUE(served.service.display_state().armed);
    EXPECT_TRUE(second.received() == served.file.bytes());
    EXPECT_EQ(served.shown.status_texts().back(), kStatusCompleted);
}

}  // namespace
}  // namespace filesend
