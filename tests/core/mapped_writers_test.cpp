// A program writing the served file through a shared mapping moves neither
// its size nor its times: the file is refused while such a mapping exists,
// and one that appears later makes the file count as changed.

#include "core/mapped_writers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/served_file.h"
#include "tests/core/mapping_child_linux.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace filesend {
namespace {

using test_support::MappingChild;
using test_support::TempDir;

constexpr MappingChild::Mapping kSharedWritable{O_RDWR, PROT_READ | PROT_WRITE, MAP_SHARED};

TEST(MappedWriters, OnlyASharedWritableMappingOfTheFileKeepsItFromBeingServed) {
    struct Case {
        const char* name;
        MappingChild::Mapping mapping;
        bool of_the_served_file;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"shared, writable", kSharedWritable, true, true},
        {"shared, read only, opened for writing", {O_RDWR, PROT_READ, MAP_SHARED}, true, false},
        {"shared, read only", {O_RDONLY, PROT_READ, MAP_SHARED}, true, false},
        {"private, writable", {O_RDONLY, PROT_READ | PROT_WRITE, MAP_PRIVATE}, true, false},
        {"shared, writable, another file", kSharedWritable, false, false},
    };
    TempDir dir;
    const std::string served = dir.write_pattern_file("served.bin", 70000);
    const std::string other = dir.write_pattern_file("other.bin", 70000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MappingChild child(c.of_the_served_file ? served : other, c.mapping);
        ASSERT_TRUE(child.holds_mapping());
        try {
            const ServedFile file(served);
            EXPECT_FALSE(c.refused) << "served";
            EXPECT_FALSE(file.changed_since_opened());
        } catch (const OpenFailed& error) {
            EXPECT_TRUE(c.refused) << error.what();
            EXPECT_EQ(std::string(error.what()),
                      "Cannot open file \"" + served + "\". " + ServedFile::kMappedForWritingText);
        }
    }
    // Once the mapping is gone the file is served again.
    EXPECT_NO_THROW(ServedFile{served});
}

TEST(MappedWriters, AMappingMadeAfterTheOpenIsFoundAtTheNextLook) {
    TempDir dir;
    const std::string path = dir.write_pattern_file("served.bin", 70000);
    const ServedFile file(path);
    EXPECT_FALSE(file.changed_since_opened());
    const MappingChild child(path, kSharedWritable);
    ASSERT_TRUE(child.holds_mapping());
    EXPECT_TRUE(test_support::wait_until([&] { return file.changed_since_opened(); }));
}

// The times are given, so that what a look between two others finds, and
// what is taken from the last one, is told apart.
TEST(MappedWriters, TheWatchLooksOncePerIntervalAndKeepsWhatItSaw) {
    TempDir dir;
    const std::string path = dir.write_pattern_file("served.bin", 70000);
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    MappedWriterWatch watch;
    const auto start = MappedWriterWatch::Clock::now();
    const auto interval = MappedWriterWatch::kInterval;
    EXPECT_FALSE(watch.seen(fd, start));
    {
        const MappingChild child(path, kSharedWritable);
        ASSERT_TRUE(child.holds_mapping());
        EXPECT_TRUE(mapped_for_writing_elsewhere(fd));
        EXPECT_FALSE(watch.seen(fd, start + interval / 2)) << "looked before the interval passed";
        EXPECT_TRUE(watch.seen(fd, start + interval));
    }
    EXPECT_FALSE(mapped_for_writing_elsewhere(fd));
    EXPECT_TRUE(watch.seen(fd, start + 3 * interval)) << "the bytes may have changed already";
    MappedWriterWatch moved(std::move(watch));
    EXPECT_TRUE(moved.seen(fd, start + 5 * interval));
}

}  // namespace
}  // namespace filesend
