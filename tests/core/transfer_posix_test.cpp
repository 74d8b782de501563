// What only POSIX permissions can show: a file the user may not read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/errors.h"
#include "tests/core/transfer_fixture.h"

namespace filesend {
namespace {

class TransferPosixTest : public TransferFixture {};

TEST_F(TransferPosixTest, UnreadableFileFailsWithThePermissionText) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string path = dir.write_pattern_file("secret.bin", 10);
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const Failure failure = failure_of([&] { transfer.arm(path); });
    EXPECT_EQ(failure.kind, "OpenFailed");
    EXPECT_EQ(failure.text, "Cannot open file \"" + path + "\". Permission denied");
    EXPECT_FALSE(transfer.armed());
    EXPECT_EQ(shown.change_count(), 0u);
}

}  // namespace
}  // namespace filesend
