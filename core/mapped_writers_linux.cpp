#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/mapped_writers.h"

namespace filesend {
namespace {

struct FileIdentity {
    unsigned long long major = 0;
    unsigned long long minor = 0;
    unsigned long long inode = 0;
};

struct DirectoryCloser {
    void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

bool parse_number(std::string_view text, int base, unsigned long long& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    return error == std::errc() && stop == end;
}

// The word at `from` up to the next space, and `from` moved past it and the
// spaces after it.
std::string_view next_word(std::string_view line, std::size_t& from) {
    const std::size_t start = from;
    std::size_t stop = line.find(' ', start);
    if (stop == std::string_view::npos) stop = line.size();
    from = line.find_first_not_of(' ', stop);
    if (from == std::string_view::npos) from = line.size();
    return line.substr(start, stop - start);
}

// One line of a maps list: "start-end perms offset major:minor inode path",
// the device's numbers in hex, the inode in decimal.
bool maps_shared_writable(std::string_view line, const FileIdentity& file) {
    std::size_t at = 0;
    next_word(line, at);  // the address range
    const std::string_view permissions = next_word(line, at);
    if (permissions.size() != 4 || permissions[1] != 'w' || permissions[3] != 's') return false;
    next_word(line, at);  // the offset
    const std::string_view device = next_word(line, at);
    const std::size_t colon = device.find(':');
    unsigned long long major = 0;
    unsigned long long minor = 0;
    unsigned long long inode = 0;
    return colon != std::string_view::npos && parse_number(device.substr(0, colon), 16, major) &&
           parse_number(device.substr(colon + 1), 16, minor) &&
           parse_number(next_word(line, at), 10, inode) && major == file.major &&
           minor == file.minor && inode == file.inode;
}

// Reads the list through the buffer a piece at a time: a map list is made
// up as it is read and can be long (a browser's runs to megabytes).
bool maps_hold(int maps_fd, const FileIdentity& file, std::span<char> buffer) {
    std::string line;
    for (;;) {
        const ssize_t got = ::read(maps_fd, buffer.data(), buffer.size());
        if (got <= 0) return false;
        std::string_view rest(buffer.data(), static_cast<std::size_t>(got));
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos;
             end = rest.find('\n')) {
            line.append(rest.substr(0, end));
            if (maps_shared_writable(line, file)) return true;
            line.clear();
            rest.remove_prefix(end + 1);
        }
        line.append(rest);
    }
}

bool process_maps_file(int proc_fd, const char* process, uid_t user, const FileIdentity& file,
                       std::span<char> buffer) {
    struct stat status {};
    if (::fstatat(proc_fd, process, &status, 0) != 0 || status.st_uid != user) return false;
    const std::string maps_path = std::string(process) + "/maps";
    const UniqueFd maps(::openat(proc_fd, maps_path.c_str(), O_RDONLY | O_CLOEXEC));
    return maps.valid() && maps_hold(maps.get(), file, buffer);
}

bool is_process_number(const char* name) {
    if (*name == '\0') return false;
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') return false;
    }
    return true;
}

}  // namespace

// A process that ends or appears while the list is read is missed or not:
// either answer was true at some moment of the look.
bool mapped_for_writing_elsewhere(const UniqueFd& served) noexcept {
    struct stat status {};
    if (::fstat(served.get(), &status) != 0) return false;
    const FileIdentity file{major(status.st_dev), minor(status.st_dev), status.st_ino};
    const std::unique_ptr<DIR, DirectoryCloser> proc(::opendir("/proc"));
    if (!proc) return false;
    const uid_t user = ::geteuid();
    const int proc_fd = ::dirfd(proc.get());
    try {
        const std::string self = std::to_string(::getpid());
        // On the heap: the look runs on a connection thread's small stack.
        std::vector<char> buffer(64 * 1024);
        while (const dirent* entry = ::readdir(proc.get())) {
            if (!is_process_number(entry->d_name) || self == entry->d_name) continue;
            if (process_maps_file(proc_fd, entry->d_name, user, file, buffer)) return true;
        }
    } catch (const std::bad_alloc&) {
        // A line that cannot be held cannot be read: the look ends unsure,
        // as an unreadable list does.
    }
    return false;
}

}  // namespace filesend
