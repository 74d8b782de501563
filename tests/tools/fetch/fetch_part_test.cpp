// What filesend-fetch does with the files around a fetch: the part it
// continues, the record beside it, and the target it finally names.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>

#include "receive/part_file.h"
#include "service/file_service.h"
#include "tests/support/changing_file.h"
#include "tests/tools/fetch/fetch_program_fixture.h"

namespace filesend {
namespace {

using namespace fetch_test;

// A part that is already whole (a fetch killed during its final flush leaves
// one) is finished with the checksum of the file on disk.
TEST_F(FetchProgram, ResumingAWholePartPrintsItsChecksum) {
    const std::string offered = pattern_bytes(0, 3 << 20);
    write_file(work_ / "big.bin.part", offered);
    write_file(work_ / "big.bin.part.size", std::to_string(offered.size()) + "\n");
    ScriptedServer server(file_server_script("big.bin", offered));
    const FetchRun run = run_fetch(server.port(), {"--resume"});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, sha256_of(offered) + "  big.bin\n");
    EXPECT_TRUE(test_support::read_file(work_ / "big.bin") == offered);
    EXPECT_EQ(snapshot(work_).size(), 1u);
}

// The file is rewritten in place on the sender mid-fetch, where the
// samples of a resume would not look. The part of the old version is never
// resumed, before or after the sender offers the new version; fetched anew
// as the refusal says, the file is the new version, exact.
TEST_F(FetchProgram, APartOfAFileChangedOnTheSenderIsNeverResumed) {
    const TempDir source;
    const std::string file = source.write_pattern_file("big.bin", 4 << 20);
    test_support::ChangingFile changing(file, 24);
    FileService service;
    service.set_receiver_observer(&changing);
    ASSERT_TRUE(service.arm(file));
    service.start_on_any_port("127.0.0.1");
    const fs::path part = work_ / "big.bin.part";
    const fs::path record = work_ / "big.bin.part.size";

    const FetchRun changed = run_fetch(service.port(), {"--depth", "1"});
    ASSERT_TRUE(changed.exit_code != 0);
    ASSERT_TRUE(changing.changed());
    EXPECT_TRUE(contains(changed.errors, "the file changed on the sender")) << changed.errors;
    ASSERT_TRUE(fs::exists(part));
    const std::string kept = test_support::read_file(part);
    ASSERT_GT(kept.size(), static_cast<std::size_t>(test_support::ChangingFile::kFrom +
                                                    test_support::ChangingFile::kLength));

    const auto expect_refused = [&](const char* when) {
        SCOPED_TRACE(when);
        const FetchRun resumed = run_fetch(service.port(), {"--resume"});
        EXPECT_NE(resumed.exit_code, 0);
        EXPECT_TRUE(contains(resumed.errors,
                             "big.bin.part was left when the file changed on the sender, so it "
                             "holds bytes of an older version and is never continued; remove it "
                             "and "))
            << resumed.errors;
        EXPECT_TRUE(test_support::read_file(part) == kept);
        EXPECT_FALSE(fs::exists(work_ / "big.bin"));
    };
    // The sender gave the changed file up; Send offers the new version.
    EXPECT_FALSE(service.display_state().armed);
    ASSERT_TRUE(service.arm(file));
    expect_refused("once the sender offers the new version");

    fs::remove(part);
    fs::remove(record);
    const FetchRun anew = run_fetch(service.port());
    ASSERT_EQ(anew.exit_code, 0) << anew.errors;
    const std::string now = test_support::read_file(file);
    EXPECT_EQ(anew.output, sha256_of(now) + "  big.bin\n");
    EXPECT_TRUE(test_support::read_file(work_ / "big.bin") == now);
}

// A receive that kept both files left its part as "big (1).bin.part": a
// resume of the same file from the same sender finds it and finishes it
// there, leaving the user's "big.bin" as it is.
TEST_F(FetchProgram, ResumeFindsThePartKeptUnderAKeepBothName) {
    const std::string offered = pattern_bytes(0, 300000);
    ScriptedServer server(file_server_script("big.bin", offered));
    write_file(work_ / "big.bin", "the user's own file");
    write_file(work_ / "big (1).bin.part", offered.substr(0, 100000));
    write_file(work_ / "big (1).bin.part.size",
               "300000\nsender 127.0.0.1:" + std::to_string(server.port()) +
                   "\noffered big.bin\nfinal big (1).bin\n");
    const FetchRun run = run_fetch(server.port(), {"--resume"});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, sha256_of(offered) + "  big (1).bin\n");
    EXPECT_TRUE(test_support::read_file(work_ / "big (1).bin") == offered);
    EXPECT_EQ(test_support::read_file(work_ / "big.bin"), "the user's own file");
    EXPECT_EQ(snapshot(work_).size(), 2u);
}

// A part or record is continued only when this user made it here: never one
// reached through a hard link, owned by someone else or writable by others,
// and never anything but a regular file (a FIFO would hold the fetch up for
// ever). Without --resume the refusal must not lead there either.
TEST_F(FetchProgram, ResumeRefusesAPartThisUserDidNotMake) {
    const std::string offered = pattern_bytes(0, 200000);
    const std::string started = offered.substr(0, 100000);
    const fs::path outside = temp_.path() / "outside.bin";
    const fs::path part = work_ / "big.bin.part";
    const fs::path record = work_ / "big.bin.part.size";
    const auto plant_part = [&] { write_file(part, started); };
    const auto plant_record = [&] { write_file(record, "200000\n"); };
    const auto hard_link = [&](const std::string& bytes, const fs::path& link) {
        write_file(outside, bytes);
        fs::create_hard_link(outside, link);
    };
    const auto give_away = [](const fs::path& path) {
        return ::chown(path.c_str(), 65534, 65534) == 0;
    };
    struct Case {
        const char* what;
        std::function<bool()> plant;  // false: cannot be set up here
        std::string says;
    };
    const Case cases[] = {
        {"part hard-linked to a file elsewhere",
         [&] {
             hard_link(started, part);
             plant_record();
             return true;
         },
         "other names"},
        {"record hard-linked to a file elsewhere",
         [&] {
             plant_part();
             hard_link("200000\n", record);
             return true;
         },
         "other names"},
        {"part writable by others",
         [&] {
             plant_part();
             fs::permissions(part, fs::perms::others_write, fs::perm_options::add);
             plant_record();
             return true;
         },
         "others can change it"},
        {"part owned by another user",
         [&] {
             plant_part();
             plant_record();
             return give_away(part);
         },
         "belongs to another user"},
        {"record owned by another user",
         [&] {
             plant_part();
             plant_record();
             return give_away(record);
         },
         "belongs to another user"},
        {"part is a FIFO",
         [&] {
             plant_record();
             return ::mkfifo(part.c_str(), 0644) == 0;
         },
         "is not a regular file"},
        {"record is a FIFO",
         [&] {
             plant_part();
             return ::mkfifo(record.c_str(), 0644) == 0;
         },
         "is not a regular file"},
    };
    for (const Case& c : cases) {
        for (const bool resume : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (resume ? ", resumed" : ""));
            fs::remove_all(work_);
            fs::remove(outside);
            fs::create_directory(work_);
            if (!c.plant()) {
                std::printf("skipped: %s cannot be set up here\n", c.what);
                continue;
            }
            const auto before = snapshot(work_);
            const std::string outside_before =
                fs::exists(outside) ? test_support::read_file(outside) : "";

            ScriptedServer server(file_server_script("big.bin", offered));
            const auto fetch =
                start_fetch(server.port(), resume ? std::vector<std::string>{"--resume"}
                                                  : std::vector<std::string>{});
            const FetchRun run = finish(*fetch, 15s);
            EXPECT_EQ(run.exit_code, 1) << run.errors;
            EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
            EXPECT_FALSE(contains(run.errors, "give --resume")) << run.errors;
            EXPECT_EQ(snapshot(work_), before);
            if (fs::exists(outside)) {
                EXPECT_TRUE(test_support::read_file(outside) == outside_before);
            }
        }
    }
}

// The sender gives the file up at END, so END goes only once the file has
// its final name: a folder of that name appearing while fetching keeps the
// file served for the --resume the message advises.
TEST_F(FetchProgram, SendsEndOnlyOnceTheFileHasItsName) {
    const std::string offered = pattern_bytes(0, 300000);
    std::vector<std::string> heard;
    {
        ScriptedServer server(file_server_script(
            "big.bin", test_support::content_of(offered), {}, test_support::AfterStop::close,
            {.on_line = [&](const std::string& line) {
                if (line != "BEGIN" && !fs::exists(work_ / "big.bin")) {
                    std::error_code ignored;
                    fs::create_directory(work_ / "big.bin", ignored);
                }
                heard.push_back(line);
            }}));
        const FetchRun run = run_fetch(server.port(), {"--force", "--depth", "1"});
        EXPECT_EQ(run.exit_code, 1) << run.errors;
        EXPECT_TRUE(contains(run.errors, "Cannot rename")) << run.errors;
        EXPECT_TRUE(contains(run.errors, "--resume")) << run.errors;
    }
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "END"), 0);
    EXPECT_TRUE(test_support::read_file(work_ / "big.bin.part") == offered);
    EXPECT_TRUE(fs::is_directory(work_ / "big.bin"));
}

// A target that is no file is refused before anything is fetched, --force
// or not: a folder cannot take the file, and a device or FIFO is never
// replaced (as root, -o /dev/null --force would otherwise replace /dev/null).
TEST_F(FetchProgram, RefusesATargetThatIsNoFileBeforeFetching) {
    const std::string offered = pattern_bytes(0, 100000);
    struct Case {
        const char* what;
        std::function<bool()> plant;  // false: cannot be set up here
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {"a folder of the offered name, forced",
         [&] { return fs::create_directory(work_ / "big.bin"); },
         {"--force"},
         "big.bin is a folder"},
        {"a folder of the offered name",
         [&] { return fs::create_directory(work_ / "big.bin"); },
         {},
         "big.bin is a folder"},
        {"a FIFO as the output, forced",
         [&] { return ::mkfifo((work_ / "pipe").c_str(), 0644) == 0; },
         {"--output", "pipe", "--force"},
         "pipe is not a regular file"},
        {"a character device as the output, forced",
         [&] { return ::mknod((work_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         {"--output", "null", "--force"},
         "null is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        fs::create_directory(work_);
        if (!c.plant()) {
            std::printf("skipped: %s cannot be set up here\n", c.what);
            continue;
        }
        const auto before = snapshot(work_);
        std::vector<std::string> heard;
        {
            ScriptedServer server(file_server_script(
                "big.bin", test_support::content_of(offered), {}, test_support::AfterStop::close,
                {.on_line = [&](const std::string& line) { heard.push_back(line); }}));
            const FetchRun run = run_fetch(server.port(), c.args);
            EXPECT_EQ(run.exit_code, 1) << run.errors;
            EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
        }
        EXPECT_EQ(heard, std::vector<std::string>{"BEGIN"});
        EXPECT_EQ(snapshot(work_), before);
    }
}

// A fetch that cannot start leaves nothing that blocks the next one, and an
// empty record (which no fetch ever wrote) is taken over.
TEST_F(FetchProgram, AFailedStartLeavesNothingBehind) {
    const std::string offered = pattern_bytes(0, 100000);
    {
        ScriptedServer server(file_server_script("big.bin", offered));
        // No file may grow, as on a full disk: the record's line cannot be written.
        const FetchRun run =
            finish(*start_fetch_in_shell(server.port(), {}, limited_fetch_script(0)));
        EXPECT_TRUE(contains(run.errors, "exit 1\n")) << run.errors;
        EXPECT_TRUE(contains(run.errors, "Cannot create")) << run.errors;
        EXPECT_TRUE(snapshot(work_).empty());
    }
    write_file(work_ / "big.bin.part.size", "");
    ScriptedServer server(file_server_script("big.bin", offered));
    const FetchRun run = run_fetch(server.port());
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_TRUE(test_support::read_file(work_ / "big.bin") == offered);
    EXPECT_EQ(snapshot(work_).size(), 1u);
}

// The disk a file takes, which a reservation past its length adds to.
std::int64_t allocated_bytes(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return static_cast<std::int64_t>(status.st_blocks) * 512;
}

// Whether the folder's file system reserves room past a file's length at all.
bool reserves_room(const fs::path& folder) {
    const fs::path probe = folder / "probe";
    const UniqueFd fd(::open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600));
    const bool reserved = fd.valid() && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, 1 << 20) == 0;
    fs::remove(probe);
    return reserved;
}

// A server may announce far more than it sends: the part holds room only a
// bounded step ahead of its bytes while they arrive, and only for its bytes
// once the fetch ends, whether the server closes or the user interrupts.
TEST_F(FetchProgram, APartTakesRoomOnlyForWhatArrives) {
    if (!reserves_room(work_)) {
        GTEST_SKIP() << "the test folder's file system reserves no room ahead of a write";
    }
    constexpr std::int64_t kAnnounced = std::int64_t{1} << 30;
    constexpr std::int64_t kWholeBuffers = 2 << 20;  // the bytes sent that reach the disk at once
    const test_support::ServedContent content{
        kAnnounced, [](std::int64_t offset, std::int64_t length) {
            return test_support::pattern_bytes(offset, static_cast<std::size_t>(length));
        }};
    struct Case {
        const char* what;
        test_support::AfterStop after_stop;
        int exit_code;
    };
    const Case cases[] = {
        {"the server closes", test_support::AfterStop::close, 1},
        {"the user interrupts", test_support::AfterStop::hang, 130},
    };
    const fs::path part = work_ / "big.bin.part";
    const auto written = [&] {
        std::error_code error;
        const auto length = fs::file_size(part, error);
        return !error && length >= static_cast<std::uintmax_t>(kWholeBuffers);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        fs::create_directory(work_);
        const bool hangs = c.after_stop == test_support::AfterStop::hang;
        ScriptedServer server(
            file_server_script("big.bin", content, kWholeBuffers + 100000, c.after_stop),
            ScriptedServer::kTimeout, hangs ? 1 : 2);
        const auto fetch = start_fetch(server.port(), {"--depth", "4"});
        if (hangs) {
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!written() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(5ms);
            }
            ASSERT_TRUE(written());
            EXPECT_LE(allocated_bytes(part), kWholeBuffers + PartFile::kReserveAhead + (2 << 20));
            fetch->send_signal(SIGINT);
        }
        const FetchRun run = finish(*fetch);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.errors;
        EXPECT_TRUE(contains(run.errors, "big.bin.part holds the first")) << run.errors;
        ASSERT_TRUE(written());
        EXPECT_LE(allocated_bytes(part), static_cast<std::int64_t>(fs::file_size(part)) + 65536);
    }
}

}  // namespace
}  // namespace filesend
