// What filesend-fetch says of each way a receive fails, byte for byte: the
// receiving library's cause, then the way on in this program's options. Each
// failure comes from a real receive with fetch's rules, against a scripted
// sender on 127.0.0.1.

#include "tools/fetch/fetch_failure_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "names/printable_text.h"
#include "receive/output_folder.h"
#include "receive/receive_session.h"
#include "receive/utf8_path.h"
#include "tests/support/pattern.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

namespace fs = std::filesystem;
using test_support::file_server_script;
using test_support::pattern_bytes;
using test_support::ScriptedServer;
using test_support::ScriptPeer;

// The stream is a temporary, so the file is written and closed when the statement ends, before a
// receive looks at it. Binary mode keeps the length exactly as given, which the size cases depend
// on.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Asks nobody, as filesend-fetch does.
class NoQuestions final : public ReceiveObserver {
public:
    void on_progress(const ReceiveProgress&) override {}
    // Here and for a found part the answer is stop, the choice that neither replaces a file nor
    // continues a part.
    ExistingFileChoice on_existing_file(const ExistingFile&) override {
        return ExistingFileChoice::stop;
    }
    PartChoice on_part_found(const FoundPart&) override { return PartChoice::stop; }
};

// Length of the offered file. The cases below spell it out as 300000 in their size records and
// messages, so they must change with it.
constexpr std::int64_t kSize = 300000;
const std::string kStartOver = "remove it and ";

// Runs a real ReceiveSession into a temporary folder and turns the failure it throws into fetch's
// words. A test starts a scripted server, takes a request for its port from request_to, alters
// what its case needs, and compares the whole result of failure_text.
class FetchFailureText : public ::testing::Test {
protected:
    // filesend-fetch's request without --force, --resume or --output.
    ReceiveRequest request_to(std::uint16_t port) const {
        ReceiveRequest request;
        request.host = "127.0.0.1";
        request.port = port;
        request.timeout = std::chrono::seconds(10);
        // Keeps what is received inside the temporary folder. failure_text also passes on whether
        // an output is set, so a test can reset this to get the words for a run without one.
        request.output = folder_;
        request.existing_file = ExistingFileRule::refuse;
        request.found_part = FoundPartRule::refuse;
        return request;
    }

    // What fetch says of the receive's failure; empty when it did not fail.
    std::string failure_text(const ReceiveRequest& request) {
        NoQuestions observer;
        try {
            // Just ReceiveFailure is caught, so an exception of another type leaves the function
            // and fails the test. A receive that succeeds gives the empty string, which matches
            // none of the expected texts.
            ReceiveSession(request).run(observer);
        } catch (const ReceiveFailure& failure) {
            return fetch_failure_text(failure, request.output.has_value());
        }
        return {};
    }

    // The path of a file in the folder as the messages show it. Expected texts are built with it
    // because the temporary folder's path is not known beforehand.
    std::string shown(const std::string& name) const {
        return printable_text(utf8_from_path(folder_ / name));
    }

    // Must stay above folder_, which is initialised from it: members are constructed in the order
    // of their declaration.
    const test_support::TempDir temp_;
    const fs::path folder_ = temp_.path();
    const std::string offered_ = pattern_bytes(0, kSize);
};

// A sender that takes BEGIN and ends the connection offers nothing.
TEST_F(FetchFailureText, ASenderThatOffersNothingIsAskedToOfferTheFile) {
    // Returns after reading one line and sends nothing, not even the header with size and name.
    ScriptedServer server([](ScriptPeer& peer) { (void)peer.read_line(); });
    EXPECT_EQ(failure_text(request_to(server.port())),
              "The sender offers no file: it ended the connection without answering BEGIN; ask "
              "the sender's user to press 傳送! in the send window (or to start filesend-serve "
              "with the file), then run the same command again");
}

// What is in the folder before the receive, and what fetch then says.
struct FolderCase {
    const char* what;
    std::function<void(const fs::path& folder)> prepare;
    // True changes the rule for a found part to resume; false keeps the refusal set by request_to.
    bool resume;
    // A function and not a finished string, since the table is built before the fixture and its
    // folder exist. The argument turns a file name into its shown path.
    std::function<std::string(const std::function<std::string(const std::string&)>& shown)> says;
};

// GoogleTest finds this by the argument's type and prints a failing case by its description
// instead of as raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.what; }

class FetchFolderFailureText : public FetchFailureText,
                               public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FetchFolderFailureText, SaysTheCauseAndTheWayOn) {
    const FolderCase& c = GetParam();
    // Comes before the receive, which must find the case's files already in place.
    c.prepare(folder_);
    ScriptedServer server(file_server_script("f.bin", offered_));
    ReceiveRequest request = request_to(server.port());
    if (c.resume) request.found_part = FoundPartRule::resume;
    EXPECT_EQ(failure_text(request),
              c.says([this](const std::string& name) { return shown(name); }));
}

// Gives "remove it and", the shown path of f.bin.part.size, then "to start over". "It" is the
// part, so this may only follow a text that has just named the part.
std::string start_over(const std::function<std::string(const std::string&)>& shown) {
    return kStartOver + shown("f.bin.part.size") + " to start over";
}

// The cases share one offer, f.bin with 300000 bytes, and differ in what lies in the folder. A
// part is f.bin.part, and its record f.bin.part.size holds the size it was started for, with a
// possible second line on how it ended.
INSTANTIATE_TEST_SUITE_P(
    Cases, FetchFolderFailureText,
    ::testing::Values(
        FolderCase{"a file of the name",
                   [](const fs::path& folder) { write_file(folder / "f.bin", "mine"); }, false,
                   [](const auto& shown) {
                       return shown("f.bin") +
                              " already exists: give --force to replace it, or --output to "
                              "choose another name";
                   }},
        FolderCase{"a folder of the name",
                   [](const fs::path& folder) { fs::create_directory(folder / "f.bin"); }, false,
                   [](const auto& shown) {
                       // Unlike a file of the name, a folder gets no advice to use --force.
                       return shown("f.bin") +
                              " is a folder: give --output a file path, or move the folder away";
                   }},
        FolderCase{"a part without --resume",
                   [](const fs::path& folder) { write_file(folder / "f.bin.part", "x"); }, false,
                   [](const auto& shown) {
                       return shown("f.bin.part") +
                              " already exists (left by an earlier fetch?): give --resume to "
                              "continue it, or " +
                              start_over(shown);
                   }},
        FolderCase{"a part with no record",
                   [](const fs::path& folder) { write_file(folder / "f.bin.part", "x"); }, true,
                   [](const auto& shown) {
                       // The folder is the same as in the case before, but resuming is now
                       // allowed, so the missing record is what stops the receive.
                       return shown("f.bin.part") +
                              " has no record of the size it was started for, so it may be part "
                              "of another file; " +
                              start_over(shown);
                   }},
        FolderCase{"a part of another size",
                   [](const fs::path& folder) {
                       write_file(folder / "f.bin.part", "x");
                       // One byte would fit in either file; it is the recorded 5 against the
                       // offered 300000 that decides.
                       write_file(folder / "f.bin.part.size", "5\n");
                   },
                   true,
                   [](const auto& shown) {
                       return shown("f.bin.part") +
                              " was started for a file of 5 bytes, the file on the server has "
                              "300000; " +
                              start_over(shown);
                   }},
        FolderCase{"a part longer than the file",
                   [](const fs::path& folder) {
                       // One byte more than the offer, 300001, while the record agrees with it, so
                       // the length alone is at fault.
                       write_file(folder / "f.bin.part", std::string(kSize + 1, 'x'));
                       write_file(folder / "f.bin.part.size", "300000\n");
                   },
                   true,
                   [](const auto& shown) {
                       return "Size mismatch: " + shown("f.bin.part") +
                              " holds 300001 bytes, the file on the server has 300000; " +
                              start_over(shown);
                   }},
        FolderCase{"a part left by a change",
                   [](const fs::path& folder) {
                       write_file(folder / "f.bin.part", std::string(1000, 'x'));
                       // The recorded size agrees with the offer and 1000 bytes fit in it, so the
                       // second line is what leads to this message.
                       write_file(folder / "f.bin.part.size", "300000\nended changed\n");
                   },
                   true,
                   [](const auto& shown) {
                       return shown("f.bin.part") +
                              " was left when the file changed on the sender, so it holds bytes "
                              "of an older version and is never continued; " +
                              start_over(shown);
                   }},
        FolderCase{"a part of other bytes",
                   [](const fs::path& folder) {
                       // Record and length both pass here, which leaves the comparison of the
                       // bytes to fail. The message's range 0-99999 is the whole part, counted
                       // from 0 with the last byte included.
                       write_file(folder / "f.bin.part", std::string(100000, 'x'));
                       write_file(folder / "f.bin.part.size", "300000\n");
                   },
                   true,
                   [](const auto& shown) {
                       return shown("f.bin.part") +
                              " does not match the file on the server (its bytes 0-99999 "
                              "differ), so it is part of another file; " +
                              start_over(shown);
                   }}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::to_string(info.index); });

// Names the folder cannot take, and one that no encoding reads.
TEST_F(FetchFailureText, ANameThatCannotBeSavedSaysHowToChooseAnother) {
    struct Case {
        std::string offered;
        // False clears the request's output before the receive, as when --output is not given.
        bool output_folder;
        std::string says;
    };
    const OutputFolder folder(folder_);
    // One more than the folder's own limit, which is asked for at run time, as is the unit named
    // in the message. The letter a is one byte and one character, so the count holds for either.
    const std::string too_long(folder.name_max() + 1, 'a');
    const Case cases[] = {
        {"a/b", false,
         "Refusing the file name \"a/b\" sent by the server: it holds a path separator; choose a "
         "file with --output PATH"},
        {"a/", true,
         "Refusing the file name \"a/\" sent by the server: its last component is empty; give "
         "--output a file path"},
        {too_long, true,
         "The name " + too_long + " is longer than the " + std::to_string(folder.name_max()) + " " +
             std::string(OutputFolder::name_length_unit()) +
             " the folder allows: choose a file with --output PATH"},
        {"\xff\xff", false,
         "Refusing the file name \"" + printable_text("\xff\xff") +
             "\" sent by the server: it is not UTF-8, and not valid GB18030 either (see "
             "--name-encoding); choose a file with --output PATH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable_text(c.offered));
        // The script is made for one offered name, so each case gets its own server.
        ScriptedServer server(file_server_script(c.offered, offered_));
        ReceiveRequest request = request_to(server.port());
        if (!c.output_folder) request.output.reset();
        EXPECT_EQ(failure_text(request), c.says);
    }
}

// A file of the name that appears while the bytes arrive is never replaced
// without --force.
TEST_F(FetchFailureText, AFileThatAppearsMeanwhileIsKeptWithTheWholePart) {
    // The server's script holds a reference to this path, so it is declared first and outlives the
    // server.
    const fs::path final_path = folder_ / "f.bin";
    ScriptedServer server(file_server_script("f.bin", test_support::content_of(offered_), {},
                                             test_support::AfterStop::close,
                                             {.on_line = [&](const std::string& line) {
                                                 // The line "0" asks for the bytes from offset 0. The
                                                 // name was still free when the receive began and is
                                                 // taken by the time the whole part should get it.
                                                 if (line == "0") write_file(final_path, "mine");
                                             }}));
    // The bytes are complete in the part, so the advice joins --force with --resume instead of
    // telling the user to start over.
    EXPECT_EQ(failure_text(request_to(server.port())),
              shown("f.bin") + " appeared while fetching and is left as it is; " +
                  shown("f.bin.part") +
                  " holds the fetched file: give --force with --resume to replace it");
}

}  // namespace
}  // namespace filesend
