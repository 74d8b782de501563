/*
 * Tables of inputs and expected results for the title made from the program's path and for the
 * exit status its arguments lead to.
 */
#include "win32/application.h"

#include <gtest/gtest.h>

namespace filesend::win32 {
namespace {

TEST(ApplicationTitle, IsTheExecutableNameCutBeforeItsFirstDotWithTheLettersAfterTheFirstLowered) {
    const std::pair<std::wstring, std::string> cases[] = {
        {L"C:\\Apps\\SERVER.EXE", "Server"},
        {L"C:\\Program Files\\filesend\\filesend.exe", "filesend"},
        {L"D:/x/Win32_Tests.exe", "Win32_tests"},
        {L"MY.App.exe", "My"},
    };
    // MY.App.exe is cut at its first dot to MY, then lowered after the first letter to My.
    for (const auto& [path, title] : cases) EXPECT_EQ(application_title(path), title);
}

TEST(CommandLine, AnswersHelpAndVersionRefusesTheRestAndRunsTheWindowWithoutArguments) {
    // No value means the window runs; 0 is an answered request and 2 a refusal, which "--" before
    // --help also gets.
    const std::pair<std::vector<std::wstring>, std::optional<int>> cases[] = {
        {{}, std::nullopt},      {{L"--version"}, 0}, {{L"-h"}, 0},
        {{L"--", L"--help"}, 2}, {{L"file.bin"}, 2},  {{L"--port=1"}, 2},
    };
    for (const auto& [arguments, status] : cases) {
        EXPECT_EQ(answer_command_line(arguments), status) << arguments.size();
    }
}

}  // namespace
}  // namespace filesend::win32
