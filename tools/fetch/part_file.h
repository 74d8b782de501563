#pragma once
// The ".part" file a fetch writes into; it gets its final name only when
// every byte has arrived. It is always a file this program created itself:
// never reached through a link, never a file of the user's, and its final
// name never replaces an existing file unless asked to.

#include <cstdint>
#include <span>
#include <string>

#include "core/unique_fd.h"

namespace filesend {

class OutputFolder;
class Sha256Digest;

class PartFile {
public:
    // Creates `name` new in the folder. With `resume`, an existing regular
    // file of that name is continued instead. Throws FetchError saying what
    // to do when the name is taken (or is a link) and nothing may be used.
    PartFile(const OutputFolder& folder, std::string name, bool resume);

    const std::string& name() const { return name_; }
    // Bytes the file held when opened (0 unless resumed).
    std::int64_t resumed_length() const { return resumed_length_; }
    void write_at(std::int64_t offset, std::span<const char> bytes);
    // Feeds the first `length` bytes of the file to the digest.
    void digest_prefix(std::int64_t length, Sha256Digest& digest) const;
    std::int64_t current_length() const;
    // Gives the file its final name in the same folder; an existing file of
    // that name is replaced only with `replace`. Throws FetchError.
    void commit(const std::string& final_name, bool replace);

private:
    [[noreturn]] void fail(const char* action) const;
    void open_existing();

    const OutputFolder& folder_;
    std::string name_;
    UniqueFd fd_;
    std::int64_t resumed_length_ = 0;
};

}  // namespace filesend
