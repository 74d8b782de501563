// Preloaded into the serving process (LD_PRELOAD) to count its socket and
// file reads and writes (and the file checks and socket options of the
// per-chunk path) without slowing it down the way a tracer does: under
// strace the server is slowed so much that more request lines pile up per
// receive than they would at full speed. Standard descriptors are left out
// (the helper's own port line and stdin). At exit the counts go to stderr as
// "calls NAME COUNT" lines.

#include <dlfcn.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>

namespace {

// The values index both kNames and counts, and kCallKinds, kept last, is their size. A new kind
// needs its name at the same position in kNames: a missing one would compile and leave a null
// pointer at the end.
enum Call {
    kRecv,
    kRecvfrom,
    kRecvmsg,
    kRead,
    kReadv,
    kPread,
    kSend,
    kSendto,
    kSendmsg,
    kWrite,
    kWritev,
    kSendfile,
    kSetsockopt,
    kFstat,
    kCallKinds
};
constexpr std::array<const char*, kCallKinds> kNames = {
    "recv",   "recvfrom", "recvmsg", "read",   "readv",    "pread",      "send",
    "sendto", "sendmsg",  "write",   "writev", "sendfile", "setsockopt", "fstat"};

// Atomic because threads of the host process can be inside the wrappers at the same time. The
// zeros are in place before any constructor runs, so calls made during start-up are counted too.
std::array<std::atomic<long>, kCallKinds> counts{};

// Counts from descriptor 3 upwards, which also leaves out a call made with -1. Relaxed order is
// enough because the totals guard no other data.
void count(Call call, int fd) {
    if (fd > STDERR_FILENO) counts[call].fetch_add(1, std::memory_order_relaxed);
}

// RTLD_NEXT looks the name up in the libraries after this one, which finds the real function.
// Calling it by its plain name would enter the wrapper again without end.
template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The destructor of this static object prints the totals, so they appear on a normal exit but not
// after _exit or a fatal signal. Kinds that were never called get no line.
struct Report {
    ~Report() {
        for (int call = 0; call < kCallKinds; ++call) {
            const long value = counts[call].load();
            if (value > 0) std::fprintf(stderr, "calls %s %ld\n", kNames[call], value);
        }
    }
} report;

}  // namespace

extern "C" {

// The pattern of every wrapper here: the real function is looked up once, on the first call, the
// call is counted, and the arguments are passed on unchanged. Counting comes first, so failed and
// interrupted calls are included, and nothing runs after the real call that could disturb errno.
ssize_t recv(int fd, void* buffer, size_t size, int flags) {
    static const auto real = next<ssize_t (*)(int, void*, size_t, int)>("recv");
    count(kRecv, fd);
    return real(fd, buffer, size, flags);
}

ssize_t recvfrom(int fd, void* buffer, size_t size, int flags, sockaddr* from, socklen_t* length) {
    static const auto real =
        next<ssize_t (*)(int, void*, size_t, int, sockaddr*, socklen_t*)>("recvfrom");
    count(kRecvfrom, fd);
    return real(fd, buffer, size, flags, from, length);
}

ssize_t recvmsg(int fd, msghdr* message, int flags) {
    static const auto real = next<ssize_t (*)(int, msghdr*, int)>("recvmsg");
    count(kRecvmsg, fd);
    return real(fd, message, flags);
}

// Files and sockets share this count, since only the descriptor number is looked at.
ssize_t read(int fd, void* buffer, size_t size) {
    static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    count(kRead, fd);
    return real(fd, buffer, size);
}

// One call adds one, however many buffers it fills: a readv over 3 vectors counts the same as a
// plain read.
ssize_t readv(int fd, const iovec* vectors, int vector_count) {
    static const auto real = next<ssize_t (*)(int, const iovec*, int)>("readv");
    count(kReadv, fd);
    return real(fd, vectors, vector_count);
}

// Programs built for 64-bit file offsets can reach pread under this name. Both names add to
// kPread, so the report shows a single pread line.
ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
    static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
    count(kPread, fd);
    return real(fd, buffer, size, offset);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    count(kPread, fd);
    return real(fd, buffer, size, offset);
}

// Counted under the function the program called, not the system call beneath it; a tracer may show
// the same send as sendto.
ssize_t send(int fd, const void* buffer, size_t size, int flags) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, int)>("send");
    count(kSend, fd);
    return real(fd, buffer, size, flags);
}

ssize_t sendto(int fd, const void* buffer, size_t size, int flags, const sockaddr* to,
               socklen_t length) {
    static const auto real =
        next<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
    count(kSendto, fd);
    return real(fd, buffer, size, flags, to, length);
}

ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    static const auto real = next<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    count(kSendmsg, fd);
    return real(fd, message, flags);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    count(kWrite, fd);
    return real(fd, buffer, size);
}

ssize_t writev(int fd, const iovec* vectors, int vector_count) {
    static const auto real = next<ssize_t (*)(int, const iovec*, int)>("writev");
    count(kWritev, fd);
    return real(fd, vectors, vector_count);
}

// The output descriptor decides whether the call counts, and the file read through in_fd adds
// nothing to the read counts.
ssize_t sendfile(int out_fd, int in_fd, off_t* offset, size_t size) {
    static const auto real = next<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    count(kSendfile, out_fd);
    return real(out_fd, in_fd, offset, size);
}

ssize_t sendfile64(int out_fd, int in_fd, off64_t* offset, size_t size) {
    static const auto real = next<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    count(kSendfile, out_fd);
    return real(out_fd, in_fd, offset, size);
}

// Every option counts alike; level and name are not looked at.
int setsockopt(int fd, int level, int name, const void* value, socklen_t length) {
    static const auto real = next<int (*)(int, int, int, const void*, socklen_t)>("setsockopt");
    count(kSetsockopt, fd);
    return real(fd, level, name, value, length);
}

// The word struct is needed in the parameter because a function named stat hides the type's plain
// name.
int fstat(int fd, struct stat* status) {
    static const auto real = next<int (*)(int, struct stat*)>("fstat");
    count(kFstat, fd);
    return real(fd, status);
}

// Shares kFstat with fstat, so a file check counts the same under either name.
int fstat64(int fd, struct stat64* status) {
    static const auto real = next<int (*)(int, struct stat64*)>("fstat64");
    count(kFstat, fd);
    return real(fd, status);
}

}  // extern "C"
