#include "tests/core/mapping_child_linux.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>

namespace filesend::test_support {
namespace {

// Only calls that are safe after a fork of a threaded process.
// `unused` are the pipes' other ends, which the fork copied: the release
// end must be closed here, or the child would wait for itself.
[[noreturn]] void hold_mapping(const char* path, MappingChild::Mapping mapping, int ready,
                               int release, std::initializer_list<int> unused) {
    for (const int fd : unused) ::close(fd);
    char answer = '0';
    const int fd = ::open(path, mapping.open_flags | O_CLOEXEC);
    struct stat status {};
    void* bytes = MAP_FAILED;
    if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size > 0) {
        const auto size = static_cast<std::size_t>(status.st_size);
        bytes = ::mmap(nullptr, size, mapping.protection, mapping.sharing, fd, 0);
        if (bytes != MAP_FAILED) answer = '1';
    }
    if (fd >= 0) ::close(fd);  // the mapping alone keeps the file
    (void)!::write(ready, &answer, 1);
    char ignored = 0;
    while (::read(release, &ignored, 1) > 0) {
    }
    ::_exit(0);
}

}  // namespace

MappingChild::MappingChild(const std::string& path, Mapping mapping) {
    int ready[2] = {-1, -1};
    int release[2] = {-1, -1};
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    const UniqueFd ready_read(ready[0]);
    UniqueFd ready_write(ready[1]);
    if (::pipe2(release, O_CLOEXEC) != 0) return;
    UniqueFd release_read(release[0]);
    release_ = UniqueFd(release[1]);
    child_ = ::fork();
    if (child_ == 0) {
        hold_mapping(path.c_str(), mapping, ready[1], release[0], {ready[0], release[1]});
    }
    if (child_ < 0) return;
    release_read.reset();
    ready_write.reset();  // a child that dies makes the read below end
    char answer = '0';
    // The child writes once, or ends (and the read sees the end).
    holds_mapping_ = ::read(ready_read.get(), &answer, 1) == 1 && answer == '1';
}

MappingChild::~MappingChild() {
    release_.reset();
    if (child_ > 0) {
        int status = 0;
        ::waitpid(child_, &status, 0);
    }
}

}  // namespace filesend::test_support
