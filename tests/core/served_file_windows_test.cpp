// The served file's open on Windows is exclusive for real: no other open of
// the file succeeds while it is served, and a file open elsewhere cannot be
// served.

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/errors.h"
#include "core/served_file.h"

namespace filesend {
namespace {

// Gives each test a fresh ten-byte file. The process id in the folder name keeps test processes
// running at the same time out of each other's files.
class ServedFileWindows : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("filesend-served-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "served.bin").string();
        // The temporary stream closes at the end of this statement, so no handle of the fixture's
        // own stands in the way of the exclusive open.
        std::ofstream(path_, std::ios::binary) << "0123456789";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // share says which other opens the new handle tolerates. The caller owns the handle and must
    // close it unless it is INVALID_HANDLE_VALUE.
    HANDLE open_elsewhere(DWORD share) const {
        return CreateFileA(path_.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    std::filesystem::path folder_;
    std::string path_;
};

TEST_F(ServedFileWindows, KeepsEveryOtherOpenOutWhileServedAndReadsAtAnOffset) {
    {
        const ServedFile served(path_);
        EXPECT_EQ(served.size(), 10);
        std::array<char, 4> bytes{};
        EXPECT_EQ(served.read_at(3, bytes), 4u);
        EXPECT_EQ(std::string(bytes.data(), bytes.size()), "3456");
        EXPECT_EQ(served.read_at(8, bytes), 2u);

        // This open tolerates readers and writers alike, so the refusal has to come from the
        // served file's side.
        const HANDLE other = open_elsewhere(FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    }
    const HANDLE after = open_elsewhere(FILE_SHARE_READ);
    EXPECT_NE(after, INVALID_HANDLE_VALUE) << "the release let the file go";
    if (after != INVALID_HANDLE_VALUE) CloseHandle(after);
}

TEST_F(ServedFileWindows, AFileOpenElsewhereCannotBeServed) {
    const HANDLE other = open_elsewhere(FILE_SHARE_READ);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    try {
        const ServedFile served(path_);
        ADD_FAILURE() << "a file open elsewhere was served";
    } catch (const OpenFailed& error) {
        // rfind from position 0 can match only at the start, making this a prefix test.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot open file \"", 0), 0u) << error.what();
    }
    // Must come before TearDown, as remove_all cannot delete a file held open without
    // FILE_SHARE_DELETE.
    CloseHandle(other);
}

}  // namespace
}  // namespace filesend
