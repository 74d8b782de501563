// What a built program writes into a file or a pipe: lines that end in LF
// alone, whichever of the three programs writes them (the console shows
// either).
// Usage: packaging_windows_output_tests PROGRAM.exe [GoogleTest options]

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

std::string& program_under_test() {
    static std::string program;
    return program;
}

TEST(ProgramOutput, LinesEndInLineFeedsAlone) {
    const filesend::test_support::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        bool to_errors;  // a mistake is told on stderr
    };
    const Case cases[] = {
        {{"--help"}, false}, {{"--version"}, false}, {{"--no-such-option"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        filesend::test_support::ChildProcess program(program_under_test(), c.args, dir.path(),
                                                     dir.path());
        ASSERT_TRUE(program.wait_for_exit(std::chrono::seconds(30)).has_value());
        const std::string text = c.to_errors ? program.errors() : program.output();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM.exe [GoogleTest options]\n", argv[0]);
        return 2;
    }
    program_under_test() = argv[1];
    return RUN_ALL_TESTS();
}
