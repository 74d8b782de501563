// Reserving room for a part's bytes ahead of the writes.

#include "tools/fetch/file_space.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/unique_fd.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

using test_support::TempDir;

std::int64_t size_of(int fd) {
    struct stat status {};
    EXPECT_EQ(::fstat(fd, &status), 0);
    return status.st_size;
}

// The part's length is what a resume and every message go by: a reservation
// must never change it, before or after writes.
TEST(FileSpace, ReservingKeepsTheLengthWhatWasWritten) {
    const TempDir folder;
    const UniqueFd fd(::open(folder.path("a.part").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600));
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(::pwrite(fd.get(), "0123456789", 10, 0), 10);
    reserve_file_space(fd.get(), 10, 1 << 20);
    EXPECT_EQ(size_of(fd.get()), 10);
    ASSERT_EQ(::pwrite(fd.get(), "abc", 3, 10), 3);
    EXPECT_EQ(size_of(fd.get()), 13);
    char back[13];
    ASSERT_EQ(::pread(fd.get(), back, sizeof back, 0), 13);
    EXPECT_EQ(std::string(back, sizeof back), "0123456789abc");
}

// Under a limit on file sizes a reservation past it would raise SIGXFSZ and
// end the process before any write reached the limit.
TEST(FileSpace, NothingIsReservedPastTheFileSizeLimit) {
    const TempDir folder;
    const UniqueFd fd(::open(folder.path("a.part").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600));
    ASSERT_TRUE(fd.valid());
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit lowered = previous;
    lowered.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    reserve_file_space(fd.get(), 0, 1 << 20);  // the process would end here
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previous), 0);
    EXPECT_EQ(size_of(fd.get()), 0);
}

}  // namespace
}  // namespace filesend
