// filesend-serve when another program rewrites the file it serves: the fetch
// under way fails, the program says so once, and a later fetch gets the new
// version exact once the file has settled.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/loopback_client.h"
#include "tests/support/pattern.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/serve/serve_child.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackClient;

constexpr std::size_t kChunk = 32768;
// Five whole chunks and a last one of 10 bytes, 163850 in all, so a full fetch also covers a short
// final chunk.
constexpr std::size_t kSize = 5 * kChunk + 10;
// Past the settle time, and long enough for a loaded machine.
constexpr auto kOfferedAgainWithin = 10s;

std::string header_of(LoopbackClient& receiver, std::size_t size = kSize) {
    // Reads exactly as many bytes as the expected header has, so `size` must have the right number
    // of digits. The caller compares the text.
    receiver.send_line("BEGIN");
    const std::string header = std::to_string(size) + "|a.bin\r\n";
    return receiver.receive(header.size()).bytes;
}

std::string fetch_all(LoopbackClient& receiver, std::size_t size) {
    std::string received;
    // For kSize the offsets run 0, 32768 and so on to 163840, where min() asks for only the last
    // 10 bytes. A short answer is not reported here; it shows when the caller compares the whole.
    for (std::size_t offset = 0; offset < size; offset += kChunk) {
        receiver.send_line(std::to_string(offset));
        received += receiver.receive(std::min(kChunk, size - offset)).bytes;
    }
    return received;
}

TEST(ServeFileChange, ALaterFetchGetsTheNewVersionExact) {
    test_support::TempDir temp;
    const std::filesystem::path file = temp.path() / "a.bin";
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before the program starts.
    std::ofstream(file, std::ios::binary) << test_support::pattern_bytes(0, kSize);
    std::uint16_t port = 0;
    const auto serve = test_support::start_serve_child(
        {FILESEND_SERVE_PATH, temp.path(), temp.path(), 10s}, "a.bin", port, {});
    ASSERT_TRUE(serve);

    LoopbackClient during(port);
    ASSERT_EQ(header_of(during), std::to_string(kSize) + "|a.bin\r\n");
    during.send_line("0");
    ASSERT_EQ(during.receive(kChunk).bytes.size(), kChunk);
    {
        // Opening with both in and out keeps the old content, so the size stays the same and only
        // six bytes at offset 65536 differ. The block closes the stream, which flushes the edit
        // before the next request.
        std::fstream edit(file, std::ios::in | std::ios::out | std::ios::binary);
        edit.seekp(2 * kChunk);
        edit.write("edited", 6);
    }
    // This asks for the second chunk, which the edit left alone: a change anywhere in the file
    // must end the fetch.
    during.send_line(std::to_string(kChunk));
    EXPECT_TRUE(during.ends_silently(5s)) << "no byte of a changed file goes out";
    ASSERT_TRUE(serve->wait_for_output("its new version is offered", kOfferedAgainWithin))
        << serve->output();

    std::string expected = test_support::pattern_bytes(0, kSize);
    expected.replace(2 * kChunk, 6, "edited");
    LoopbackClient later(port);
    ASSERT_EQ(header_of(later), std::to_string(kSize) + "|a.bin\r\n");
    EXPECT_TRUE(fetch_all(later, kSize) == expected);
    const std::string output = serve->output();
    const auto told = output.find("The file changed on disk");
    EXPECT_NE(told, std::string::npos) << output;
    // The search resumes one past the first hit, so a second notice fails the test. Without a
    // first hit, npos + 1 wraps to 0 and only the check above fails.
    EXPECT_EQ(output.find("The file changed on disk", told + 1), std::string::npos) << output;
    EXPECT_TRUE(serve->send_signal(SIGTERM));
    EXPECT_EQ(serve->wait_for_exit(8s), 0) << serve->errors();
}

// The progress of a receiver of the new version is measured against the new
// size: a smaller file fetched whole is 100 %, not a part of the old size.
TEST(ServeFileChange, ShowsProgressAgainstTheNewVersionsSize) {
    constexpr std::size_t kNewSize = 2 * kChunk + 10;
    test_support::TempDir temp;
    const std::filesystem::path file = temp.path() / "a.bin";
    std::ofstream(file, std::ios::binary) << test_support::pattern_bytes(0, kSize);
    std::uint16_t port = 0;
    const auto serve = test_support::start_serve_child(
        {FILESEND_SERVE_PATH, temp.path(), temp.path(), 10s}, "a.bin", port, {});
    ASSERT_TRUE(serve);

    LoopbackClient during(port);
    ASSERT_EQ(header_of(during), std::to_string(kSize) + "|a.bin\r\n");
    during.send_line("0");
    ASSERT_EQ(during.receive(kChunk).bytes.size(), kChunk);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << test_support::pattern_bytes(7, kNewSize);
    // Offset 32768 still lies inside the new 65546 bytes, so the fetch does not end merely for
    // asking past the end.
    during.send_line(std::to_string(kChunk));
    EXPECT_TRUE(during.ends_silently(5s));
    ASSERT_TRUE(serve->wait_for_output("its new version is offered", kOfferedAgainWithin))
        << serve->output();

    LoopbackClient later(port);
    // The new header is one digit shorter; with the default size, header_of would wait for a byte
    // that never comes.
    ASSERT_EQ(header_of(later, kNewSize), std::to_string(kNewSize) + "|a.bin\r\n");
    EXPECT_TRUE(fetch_all(later, kNewSize) == test_support::pattern_bytes(7, kNewSize));
    // Its position line comes within a second of its last chunk.
    EXPECT_TRUE(serve->wait_for_output("1 receiver  100%  64.0 KiB / 64.0 KiB", 5s))
        << serve->output();
    // Searches only from the notice on, since progress lines before it may rightly show the old
    // size.
    EXPECT_EQ(serve->output().find("/ 160.0 KiB", serve->output().find("its new version")),
              std::string::npos)
        << serve->output();
    EXPECT_TRUE(serve->send_signal(SIGTERM));
    EXPECT_EQ(serve->wait_for_exit(8s), 0) << serve->errors();
}

}  // namespace
}  // namespace filesend
