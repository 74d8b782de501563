// Whole receives through the library, as the receive window runs them:
// against a scripted sender on 127.0.0.1, into a folder of their own, with
// the observer's answers and the failures a window tells apart.

#include "receive/receive_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "receive/part_record.h"
#include "receive/utf8_path.h"
#include "tests/support/ports.h"
#include "tests/support/scripted_server.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace filesend {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::file_server_script;
using test_support::pattern_bytes;
using test_support::read_file;
using test_support::ScriptedServer;
using test_support::sha256_of;

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Answers the questions as told and keeps what it was told.
class Answers : public ReceiveObserver {
public:
    ExistingFileChoice existing_choice = ExistingFileChoice::stop;
    PartChoice part_choice = PartChoice::stop;

    std::vector<ReceiveProgress> progress;
    std::vector<ExistingFile> existing;
    std::vector<FoundPart> parts;
    std::vector<std::vector<ByteRange>> verified;
    std::function<void(const ReceiveProgress&)> on_each;

    void on_progress(const ReceiveProgress& p) override {
        progress.push_back(p);
        if (on_each) on_each(p);
    }
    ExistingFileChoice on_existing_file(const ExistingFile& e) override {
        existing.push_back(e);
        return existing_choice;
    }
    PartChoice on_part_found(const FoundPart& part) override {
        parts.push_back(part);
        return part_choice;
    }
    void on_part_verified(const FoundPart&, const std::vector<ByteRange>& ranges) override {
        verified.push_back(ranges);
    }
};

class ReceiveSessionTest : public ::testing::Test {
protected:
    ReceiveRequest request_to(std::uint16_t port) const {
        ReceiveRequest request;
        request.host = "127.0.0.1";
        request.port = port;
        request.folder = folder_;
        request.timeout = 10s;
        return request;
    }

    // Runs the receive; the failure it throws, if any.
    std::optional<ReceiveFailure> run(const ReceiveRequest& request, Answers& answers,
                                      std::optional<ReceiveResult>* result = nullptr) {
        ReceiveSession session(request);
        try {
            ReceiveResult done = session.run(answers);
            if (result) *result = std::move(done);
            return std::nullopt;
        } catch (const ReceiveFailure& failure) {
            return failure;
        }
    }

    const test_support::TempDir temp_;
    const fs::path folder_ = temp_.path();
    const std::string offered_ = pattern_bytes(0, 300000);
};

TEST_F(ReceiveSessionTest, ReceivesTheFileWithProgressThatNeverGoesBack) {
    const std::string offered = pattern_bytes(0, 5 << 20);
    ScriptedServer server(file_server_script("big.bin", offered));
    Answers answers;
    std::optional<ReceiveResult> result;
    ASSERT_EQ(run(request_to(server.port()), answers, &result), std::nullopt);
    EXPECT_EQ(result->final_path, folder_ / "big.bin");
    EXPECT_EQ(result->name, "big.bin");
    EXPECT_EQ(result->offered_name, "big.bin");
    EXPECT_TRUE(result->name_changes.empty());
    EXPECT_EQ(result->size, static_cast<std::int64_t>(offered.size()));
    EXPECT_EQ(result->sha256_hex, sha256_of(offered));
    EXPECT_TRUE(read_file(folder_ / "big.bin") == offered);
    EXPECT_FALSE(fs::exists(folder_ / "big.bin.part"));
    EXPECT_FALSE(fs::exists(folder_ / "big.bin.part.size"));

    ASSERT_GE(answers.progress.size(), 3u);
    EXPECT_EQ(answers.progress.front().phase, ReceivePhase::connecting);
    EXPECT_EQ(answers.progress.back().phase, ReceivePhase::finishing);
    EXPECT_EQ(answers.progress.back().done, result->size);
    EXPECT_EQ(answers.progress.back().final_path, folder_ / "big.bin");
    std::int64_t last = 0;
    for (const ReceiveProgress& p : answers.progress) {
        EXPECT_GE(p.done, last);
        last = p.done;
    }
}

// The sender's name held folders: only its last part is used, and the
// result says so.
// A name read in the sender's code page (GBK, as a Chinese Windows sender
// names files) is saved as read, and that is no change of it.
TEST_F(ReceiveSessionTest, SaysWhatWasChangedOfTheName) {
    struct Case {
        std::string sent;
        std::string offered;
        std::string saved;
        std::size_t changes;
    };
    const Case cases[] = {
        {"../../x.bin", "../../x.bin", "x.bin", 1},
        {"\xb1\xa8\xb8\xe6.bin", "\xe6\x8a\xa5\xe5\x91\x8a.bin", "\xe6\x8a\xa5\xe5\x91\x8a.bin", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        ScriptedServer server(file_server_script(c.sent, offered_));
        Answers answers;
        std::optional<ReceiveResult> result;
        ASSERT_EQ(run(request_to(server.port()), answers, &result), std::nullopt);
        EXPECT_EQ(result->final_path, folder_ / path_from_utf8(c.saved));
        EXPECT_EQ(result->offered_name, c.offered);
        EXPECT_EQ(result->name_changes.size(), c.changes);
    }
}

// A folder of the name can be neither replaced nor asked about: the file
// goes to the next free name, and the result says why.
TEST_F(ReceiveSessionTest, AFolderOfTheNameIsKeptAndTheFileSavedBesideIt) {
    fs::create_directory(folder_ / "a.bin");
    ScriptedServer server(file_server_script("a.bin", offered_));
    Answers answers;
    std::optional<ReceiveResult> result;
    ASSERT_EQ(run(request_to(server.port()), answers, &result), std::nullopt);
    EXPECT_TRUE(answers.existing.empty());
    EXPECT_EQ(result->final_path, folder_ / "a (1).bin");
    EXPECT_EQ(result->name_changes.size(), 1u);
    EXPECT_TRUE(fs::is_directory(folder_ / "a.bin"));
    EXPECT_TRUE(read_file(folder_ / "a (1).bin") == offered_);
}

TEST_F(ReceiveSessionTest, AnExistingFileIsKeptReplacedOrLeftAsAsked) {
    const std::string mine = "the user's own file";
    struct Case {
        const char* what;
        ExistingFileChoice choice;
        std::vector<std::string> planted;
        std::string saved_as;  // empty: nothing received
    };
    const Case cases[] = {
        {"keep both", ExistingFileChoice::keep_both, {"a.bin"}, "a (1).bin"},
        {"keep both, the first number taken",
         ExistingFileChoice::keep_both,
         {"a.bin", "a (1).bin", "a (2).bin.part"},
         "a (3).bin"},
        {"replace", ExistingFileChoice::replace, {"a.bin"}, "a.bin"},
        {"stop", ExistingFileChoice::stop, {"a.bin"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        for (const std::string& name : c.planted) write_file(folder_ / name, mine);
        ScriptedServer server(file_server_script("a.bin", offered_));
        Answers answers;
        answers.existing_choice = c.choice;
        std::optional<ReceiveResult> result;
        const auto failure = run(request_to(server.port()), answers, &result);
        ASSERT_EQ(answers.existing.size(), 1u);
        EXPECT_EQ(answers.existing[0].path, folder_ / "a.bin");
        if (c.saved_as.empty()) {
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->kind(), ReceiveFailureKind::stopped);
            EXPECT_FALSE(failure->part_kept().has_value());
            EXPECT_FALSE(fs::exists(folder_ / "a.bin.part"));
        } else {
            ASSERT_FALSE(failure.has_value()) << failure->what();
            EXPECT_EQ(result->final_path, folder_ / c.saved_as);
            EXPECT_TRUE(read_file(folder_ / c.saved_as) == offered_);
            EXPECT_EQ(result->name_changes.empty(), c.saved_as == "a.bin");
        }
        for (const std::string& name : c.planted) {
            if (name != c.saved_as) {
                EXPECT_EQ(read_file(folder_ / name), mine) << name;
            }
        }
    }
}

// A part of this size left by this user is offered; resuming checks it
// against the sender and fetches only the rest.
TEST_F(ReceiveSessionTest, AFoundPartIsResumedOnceVerified) {
    write_file(folder_ / "a.bin.part", offered_.substr(0, 100000));
    write_file(folder_ / "a.bin.part.size", "300000\n");
    std::vector<std::string> heard;
    ScriptedServer server(file_server_script(
        "a.bin", test_support::content_of(offered_), {}, test_support::AfterStop::close,
        {.on_line = [&](const std::string& line) { heard.push_back(line); }}));
    Answers answers;
    answers.part_choice = PartChoice::resume;
    std::optional<ReceiveResult> result;
    ASSERT_EQ(run(request_to(server.port()), answers, &result), std::nullopt);
    server.join();
    ASSERT_EQ(answers.parts.size(), 1u);
    EXPECT_EQ(answers.parts[0].path, folder_ / "a.bin.part");
    EXPECT_EQ(answers.parts[0].length, 100000);
    EXPECT_EQ(answers.parts[0].size, 300000);
    ASSERT_EQ(answers.verified.size(), 1u);
    EXPECT_EQ(answers.verified[0], (std::vector<ByteRange>{{0, 100000}}));
    EXPECT_EQ(result->resumed_from, 100000);
    EXPECT_EQ(result->sha256_hex, sha256_of(offered_));
    EXPECT_TRUE(read_file(folder_ / "a.bin") == offered_);
    // The verification asked for the part's bytes, once; the rest starts
    // where the part ends.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "98304"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "100000"), 1);
}

// A part is never adopted when its bytes differ from the sender's, nor when
// it was started for another size; starting over leaves it as it is and
// receives under the next free name.
TEST_F(ReceiveSessionTest, APartThatFailsTheCheckIsRefusedOrLeftForANewName) {
    std::string wrong = offered_.substr(0, 100000);
    wrong[50000] ^= 1;
    struct Case {
        const char* what;
        std::string record;
        PartChoice choice;
        bool start_over;
        std::size_t asked;
        std::optional<ReceiveFailureKind> kind;  // none: received as "a (1).bin"
    };
    const Case cases[] = {
        {"other bytes, resumed", "300000\n", PartChoice::resume, false, 1,
         ReceiveFailureKind::part_refused},
        {"started for another size", "400000\n", PartChoice::resume, false, 0,
         ReceiveFailureKind::part_refused},
        {"stopped at the question", "300000\n", PartChoice::stop, false, 1,
         ReceiveFailureKind::stopped},
        {"started over", "300000\n", PartChoice::start_over, false, 1, std::nullopt},
        {"started over as asked", "400000\n", PartChoice::resume, true, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        write_file(folder_ / "a.bin.part", wrong);
        write_file(folder_ / "a.bin.part.size", c.record);
        ScriptedServer server(file_server_script("a.bin", offered_));
        Answers answers;
        answers.part_choice = c.choice;
        ReceiveRequest request = request_to(server.port());
        request.start_over = c.start_over;
        std::optional<ReceiveResult> result;
        const auto failure = run(request, answers, &result);
        EXPECT_EQ(answers.parts.size(), c.asked);
        if (c.kind) {
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->kind(), *c.kind) << failure->what();
        } else {
            ASSERT_FALSE(failure.has_value()) << failure->what();
            EXPECT_EQ(result->final_path, folder_ / "a (1).bin");
            EXPECT_TRUE(read_file(folder_ / "a (1).bin") == offered_);
        }
        EXPECT_TRUE(read_file(folder_ / "a.bin.part") == wrong);
        EXPECT_EQ(read_file(folder_ / "a.bin.part.size"), c.record);
        EXPECT_FALSE(fs::exists(folder_ / "a.bin"));
    }
}

// The record a receive from the sender on `port` leaves beside its part.
std::string record_of(std::int64_t size, std::uint16_t port, const std::string& offered,
                      const std::string& final_name, bool changed = false) {
    return std::to_string(size) + "\n" + (changed ? "ended changed\n" : "") +
           "sender 127.0.0.1:" + std::to_string(port) + "\noffered " + offered + "\nfinal " +
           final_name + "\n";
}

// A part left when the file changed on the sender holds an older version:
// it is never continued, whatever the rule; the window may only start over,
// which empties that part in place, or stop, which leaves it.
TEST_F(ReceiveSessionTest, APartLeftByAChangeIsNeverContinued) {
    const std::string older = pattern_bytes(7, 100000);
    struct Case {
        const char* what;
        std::string part;
        FoundPartRule rule;
        PartChoice choice;
        std::size_t asked;
        std::optional<ReceiveFailureKind> kind;  // none: received whole as "a.bin"
    };
    const Case cases[] = {
        {"started over in place", older, FoundPartRule::ask, PartChoice::start_over, 1,
         std::nullopt},
        {"stopped at the question", older, FoundPartRule::ask, PartChoice::stop, 1,
         ReceiveFailureKind::stopped},
        {"a resume answered is no start over", older, FoundPartRule::ask, PartChoice::resume, 1,
         ReceiveFailureKind::stopped},
        {"resume asked for", older, FoundPartRule::resume, PartChoice::resume, 0,
         ReceiveFailureKind::part_refused},
        {"no part may be used", older, FoundPartRule::refuse, PartChoice::resume, 0,
         ReceiveFailureKind::part_refused},
        {"an empty part is simply used", "", FoundPartRule::resume, PartChoice::stop, 0,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        ScriptedServer server(file_server_script("a.bin", offered_));
        const std::string record = record_of(300000, server.port(), "a.bin", "a.bin", true);
        write_file(folder_ / "a.bin.part", c.part);
        write_file(folder_ / "a.bin.part.size", record);
        Answers answers;
        answers.part_choice = c.choice;
        ReceiveRequest request = request_to(server.port());
        request.found_part = c.rule;
        std::optional<ReceiveResult> result;
        const auto failure = run(request, answers, &result);
        ASSERT_EQ(answers.parts.size(), c.asked);
        if (c.asked > 0) {
            EXPECT_TRUE(answers.parts[0].left_by_change);
            EXPECT_EQ(answers.parts[0].length, 100000);
        }
        EXPECT_FALSE(fs::exists(folder_ / "a (1).bin.part"));
        EXPECT_FALSE(fs::exists(folder_ / "a (1).bin"));
        if (!c.kind) {
            ASSERT_FALSE(failure.has_value()) << failure->what();
            EXPECT_EQ(result->final_path, folder_ / "a.bin");
            EXPECT_EQ(result->resumed_from, 0);
            EXPECT_TRUE(read_file(folder_ / "a.bin") == offered_);
            EXPECT_FALSE(fs::exists(folder_ / "a.bin.part"));
            EXPECT_FALSE(fs::exists(folder_ / "a.bin.part.size"));
            continue;
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), *c.kind) << failure->what();
        if (c.kind == ReceiveFailureKind::part_refused) {
            EXPECT_NE(std::string(failure->what()).find("is never continued"), std::string::npos)
                << failure->what();
            EXPECT_EQ(std::string(failure->what()).find("--resume"), std::string::npos)
                << failure->what();
        }
        EXPECT_TRUE(read_file(folder_ / "a.bin.part") == older);
        EXPECT_EQ(read_file(folder_ / "a.bin.part.size"), record);
        EXPECT_FALSE(fs::exists(folder_ / "a.bin"));
    }
}

// A sender whose file changed: the transfer ends after `sent` bytes, and
// asked again it announces the same file but ends the connection at that
// offset without a byte, as a sender does that can no longer give it.
ScriptedServer::Script changed_file_script(const std::string& name, const std::string& content,
                                           std::int64_t sent) {
    auto connections = std::make_shared<std::atomic<int>>(0);
    return [=](test_support::ScriptPeer& peer) {
        if (connections->fetch_add(1) == 0) {
            file_server_script(name, content, sent)(peer);
            return;
        }
        if (peer.read_line() != "BEGIN") return;
        peer.send(std::to_string(content.size()) + "|" + name + "\r\n");
        (void)peer.read_line();
    };
}

// A transfer that ends because the file changed on the sender marks its
// part so: a later receive never continues it, even from a sender whose
// bytes would pass the samples.
TEST_F(ReceiveSessionTest, ATransferEndedByAChangeMarksItsPart) {
    constexpr std::int64_t kBroken = 3 * 32 * 1024;  // whole chunks
    {
        ScriptedServer server(changed_file_script("a.bin", offered_, kBroken),
                              ScriptedServer::kTimeout, 2);
        Answers answers;
        ReceiveRequest request = request_to(server.port());
        request.depth = 1;
        const auto failure = run(request, answers);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), ReceiveFailureKind::file_changed) << failure->what();
        ASSERT_TRUE(failure->part_kept().has_value());
        EXPECT_EQ(failure->part_kept()->length, kBroken);
    }
    const std::optional<PartRecord> record =
        parse_part_record(read_file(folder_ / "a.bin.part.size"));
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->changed_on_sender);
    EXPECT_EQ(record->size, 300000);
    EXPECT_EQ(record->offered_name, "a.bin");
    EXPECT_EQ(record->final_name, "a.bin");

    ScriptedServer server(file_server_script("a.bin", offered_));
    Answers answers;
    ReceiveRequest request = request_to(server.port());
    request.found_part = FoundPartRule::resume;
    const auto failure = run(request, answers);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), ReceiveFailureKind::part_refused) << failure->what();
    EXPECT_EQ(fs::file_size(folder_ / "a.bin.part"), static_cast<std::uintmax_t>(kBroken));
}

// A part kept under a keep-both name ("a (1).bin.part") is found when the
// same file is received again from the same sender, and continued to that
// name; a part whose record names anything else is not taken for it.
TEST_F(ReceiveSessionTest, APartKeptUnderAKeepBothNameIsFoundAndContinued) {
    const std::string mine = "the user's own file";
    struct Case {
        const char* what;
        std::string offered;  // the record's sender's name for the file
        std::int64_t size;    // the record's size
        bool other_port;      // the record names another sender
        FoundPartRule rule;
        std::string saved_as;
    };
    const Case cases[] = {
        {"asked", "a.bin", 300000, false, FoundPartRule::ask, "a (1).bin"},
        {"resume asked for", "a.bin", 300000, false, FoundPartRule::resume, "a (1).bin"},
        {"another sender's", "a.bin", 300000, true, FoundPartRule::ask, "a (2).bin"},
        {"another file's", "b.bin", 300000, false, FoundPartRule::ask, "a (2).bin"},
        {"another size's", "a.bin", 400000, false, FoundPartRule::ask, "a (2).bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        ScriptedServer server(file_server_script("a.bin", offered_));
        const std::uint16_t port = c.other_port ? server.port() ^ 1 : server.port();
        const std::string record = record_of(c.size, port, c.offered, "a (1).bin");
        write_file(folder_ / "a.bin", mine);
        write_file(folder_ / "a (1).bin.part", offered_.substr(0, 100000));
        write_file(folder_ / "a (1).bin.part.size", record);
        Answers answers;
        answers.part_choice = PartChoice::resume;
        answers.existing_choice = ExistingFileChoice::keep_both;
        ReceiveRequest request = request_to(server.port());
        request.found_part = c.rule;
        request.existing_file =
            c.rule == FoundPartRule::ask ? ExistingFileRule::ask : ExistingFileRule::refuse;
        std::optional<ReceiveResult> result;
        ASSERT_EQ(run(request, answers, &result), std::nullopt);
        EXPECT_EQ(result->final_path, folder_ / c.saved_as);
        EXPECT_TRUE(read_file(folder_ / c.saved_as) == offered_);
        EXPECT_EQ(read_file(folder_ / "a.bin"), mine);
        if (c.saved_as == "a (1).bin") {
            EXPECT_EQ(result->resumed_from, 100000);
            EXPECT_TRUE(answers.existing.empty());
            EXPECT_EQ(answers.parts.size(), c.rule == FoundPartRule::ask ? 1u : 0u);
            EXPECT_FALSE(fs::exists(folder_ / "a (1).bin.part"));
            EXPECT_EQ(result->name_changes.size(), 1u);
        } else {
            EXPECT_EQ(result->resumed_from, 0);
            EXPECT_TRUE(answers.parts.empty());
            EXPECT_EQ(read_file(folder_ / "a (1).bin.part.size"), record);
        }
    }
}

// The question about a part says what its record tells of its sender.
TEST_F(ReceiveSessionTest, AFoundPartNamesTheSenderItsRecordNames) {
    struct Case {
        const char* what;
        bool plain_record;  // the size alone, as earlier receives wrote
        bool other_port;
        FoundPart::Sender sender;
    };
    const Case cases[] = {
        {"this sender", false, false, FoundPart::Sender::this_one},
        {"another sender", false, true, FoundPart::Sender::other},
        {"a record of the size alone", true, false, FoundPart::Sender::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        ScriptedServer server(file_server_script("a.bin", offered_));
        const std::uint16_t port = c.other_port ? server.port() ^ 1 : server.port();
        write_file(folder_ / "a.bin.part", offered_.substr(0, 100000));
        write_file(folder_ / "a.bin.part.size",
                   c.plain_record ? "300000\n" : record_of(300000, port, "a.bin", "a.bin"));
        Answers answers;
        answers.part_choice = PartChoice::resume;
        std::optional<ReceiveResult> result;
        ASSERT_EQ(run(request_to(server.port()), answers, &result), std::nullopt);
        ASSERT_EQ(answers.parts.size(), 1u);
        EXPECT_EQ(answers.parts[0].sender, c.sender);
        EXPECT_FALSE(answers.parts[0].left_by_change);
        EXPECT_EQ(answers.parts[0].recorded_sender,
                  c.plain_record ? "" : "127.0.0.1:" + std::to_string(port));
        EXPECT_TRUE(read_file(folder_ / "a.bin") == offered_);
    }
}

// While a sender is silent after a burst, the progress told already counts
// every byte of it; stop() from another thread then ends the receive blocked
// on the silent sender at once, keeping what arrived in the part.
TEST_F(ReceiveSessionTest, StopMidTransferKeepsThePart) {
    const std::string offered = pattern_bytes(0, 8 << 20);
    constexpr std::int64_t kBurst = std::int64_t{3} << 20;
    ScriptedServer server(file_server_script("big.bin", test_support::content_of(offered), kBurst,
                                             test_support::AfterStop::hang));
    ReceiveSession session(request_to(server.port()));
    std::atomic<std::int64_t> told{0};
    Answers answers;
    answers.on_each = [&](const ReceiveProgress& p) {
        if (p.phase == ReceivePhase::receiving) told = p.done;
    };
    std::jthread stopper([&] {
        test_support::wait_until([&] { return told.load() == kBurst; }, 5s);
        session.stop();
    });
    const auto started = std::chrono::steady_clock::now();
    try {
        session.run(answers);
        FAIL() << "the receive was not stopped";
    } catch (const ReceiveFailure& failure) {
        EXPECT_EQ(failure.kind(), ReceiveFailureKind::stopped) << failure.what();
        ASSERT_TRUE(failure.part_kept().has_value());
        EXPECT_EQ(failure.part_kept()->path, folder_ / "big.bin.part");
        EXPECT_EQ(failure.part_kept()->size, static_cast<std::int64_t>(offered.size()));
        const std::string kept = read_file(folder_ / "big.bin.part");
        EXPECT_EQ(static_cast<std::int64_t>(kept.size()), failure.part_kept()->length);
        EXPECT_GT(kept.size(), 0u);
        EXPECT_TRUE(kept == offered.substr(0, kept.size()));
    }
    EXPECT_EQ(told.load(), kBurst);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
}

TEST_F(ReceiveSessionTest, FailuresCarryTheirKind) {
    // Nothing listens on the port.
    {
        Answers answers;
        const auto failure = run(request_to(test_support::free_port()), answers);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), ReceiveFailureKind::refused) << failure->what();
    }
    // Connected, but the sender never answers BEGIN.
    {
        const test_support::ListeningSocket silent;
        ReceiveRequest request = request_to(silent.port());
        request.timeout = 1s;
        Answers answers;
        const auto failure = run(request, answers);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), ReceiveFailureKind::timed_out) << failure->what();
    }
    // The sender goes away mid-file, and still has the file when asked again.
    {
        ScriptedServer server(file_server_script("a.bin", offered_, 100000),
                              ScriptedServer::kTimeout, 2);
        Answers answers;
        const auto failure = run(request_to(server.port()), answers);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), ReceiveFailureKind::sender_went_away) << failure->what();
        // The cause names no front end's option; the detail says what is
        // kept, for each front end's own advice.
        EXPECT_EQ(std::string(failure->what()).find("--"), std::string::npos) << failure->what();
        EXPECT_EQ(failure->detail().what, FailureCase::bytes_kept);
        EXPECT_EQ(failure->detail().part_record, folder_ / "a.bin.part.size");
        ASSERT_TRUE(failure->part_kept().has_value());
        EXPECT_EQ(failure->part_kept()->length,
                  static_cast<std::int64_t>(read_file(folder_ / "a.bin.part").size()));
    }
    // The sender goes away mid-file, and again without a byte when asked:
    // it lost the file.
    {
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        std::atomic<int> connection{0};
        const auto first = file_server_script("a.bin", offered_, 100000);
        ScriptedServer server(
            [&](test_support::ScriptPeer& peer) {
                if (connection++ == 0) return first(peer);
                if (peer.read_line() != "BEGIN") return;
                peer.send(std::to_string(offered_.size()) + "|a.bin\r\n");
                peer.read_line();  // the offset, which ends the connection
            },
            ScriptedServer::kTimeout, 2);
        Answers answers;
        const auto failure = run(request_to(server.port()), answers);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), ReceiveFailureKind::file_changed) << failure->what();
        EXPECT_TRUE(failure->part_kept().has_value());
        const std::string cause = failure->what();
        EXPECT_EQ(cause.find("--"), std::string::npos) << cause;
        EXPECT_NE(cause.find("the file changed on the sender"), std::string::npos);
        EXPECT_EQ(failure->detail().what, FailureCase::bytes_of_changed_file);
        EXPECT_EQ(failure->detail().part_record, folder_ / "a.bin.part.size");
    }
}

// The cause, which each front end words its own message from, names none
// of the terminal program's options; the detail tells the case apart.
TEST_F(ReceiveSessionTest, ACauseNamesNoTerminalOption) {
    struct Case {
        const char* what;
        std::string name;
        ReceiveFailureKind kind;
        FailureCase detail;
    };
    const Case cases[] = {
        {"a name in no encoding", "\xff\xfe.bin", ReceiveFailureKind::name_refused,
         FailureCase::name_unreadable},
        {"a name longer than the folder allows", std::string(300, 'n') + ".bin",
         ReceiveFailureKind::name_refused, FailureCase::name_too_long},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        ScriptedServer server(file_server_script(c.name, offered_));
        Answers answers;
        const auto failure = run(request_to(server.port()), answers);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), c.kind) << failure->what();
        EXPECT_EQ(failure->detail().what, c.detail);
        EXPECT_EQ(std::string(failure->what()).find("--"), std::string::npos) << failure->what();
    }
}

// A name too long for the folder is shown as the text it is, never read
// back through a path in another encoding (on Windows, the ANSI code page).
TEST_F(ReceiveSessionTest, ANameTooLongForTheFolderIsShownAsSent) {
    std::string name;
    for (int i = 0; i < 300; ++i) name += "\xE6\x96\x87";  // 文: 300 of them fit nowhere
    ScriptedServer server(file_server_script(name, offered_));
    Answers answers;
    const auto failure = run(request_to(server.port()), answers);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), ReceiveFailureKind::name_refused) << failure->what();
    EXPECT_TRUE(
        std::string(failure->what()).starts_with("The name " + name + " is longer than the 255 "))
        << failure->what();
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(ReceiveSessionTest, AFolderThatIsNotThereIsNotWritable) {
    ScriptedServer server(file_server_script("a.bin", offered_));
    ReceiveRequest request = request_to(server.port());
    request.folder = folder_ / "missing" / "";
    Answers answers;
    const auto failure = run(request, answers);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), ReceiveFailureKind::folder_not_writable) << failure->what();
}

}  // namespace
}  // namespace filesend
