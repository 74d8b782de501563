// The room a part reserves for its bytes ahead of the writes.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "receive/output_folder.h"
#include "receive/part_file.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

using test_support::TempDir;

constexpr std::int64_t kAnnounced = 1 << 20;

// The part's length is what a resume and every message go by: a reservation
// must never change it, before or after writes.
TEST(PartFileSpace, ReservingKeepsTheLengthWhatWasWritten) {
    const TempDir temp;
    const OutputFolder folder(temp.path());
    PartFile part(folder, temporary_names("a", folder.name_max()), PartRecord{.size = kAnnounced},
                  false);
    part.write_at(0, std::string("0123456789"));
    EXPECT_EQ(part.current_length(), 10);
    part.write_at(10, std::string("abc"));
    EXPECT_EQ(part.current_length(), 13);
    std::string back(13, '\0');
    part.read_at(0, back);
    EXPECT_EQ(back, "0123456789abc");
    part.release_unwritten_space();
    EXPECT_EQ(part.current_length(), 13);
}

// Under a limit on file sizes a reservation past it would raise SIGXFSZ and
// end the process before any write reached the limit.
TEST(PartFileSpace, NothingIsReservedPastTheFileSizeLimit) {
    const TempDir temp;
    const OutputFolder folder(temp.path());
    PartFile part(folder, temporary_names("a", folder.name_max()), PartRecord{.size = kAnnounced},
                  false);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit lowered = previous;
    lowered.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    part.write_at(0, std::string("x"));  // the process would end here
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previous), 0);
    EXPECT_EQ(part.current_length(), 1);
}

}  // namespace
}  // namespace filesend
