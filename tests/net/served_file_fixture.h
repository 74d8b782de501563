/*
 * The constructor makes the directory, fills a string from a seeded generator and writes it to
 * disk; the destructor deletes the directory with all it holds. A test gives path() to the code it
 * checks and compares the result with bytes().
 */
#pragma once
// A file with reproducible, position-dependent bytes in a private temporary
// directory, removed again at the end of the test.

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace filesend::testing {

class TemporaryFile {
public:
    TemporaryFile(const std::string& name, std::size_t size) {
        std::string pattern = (std::filesystem::temp_directory_path() / "net-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        directory_ = pattern;
        path_ = directory_ / name;
        bytes_.resize(size);
        // The size is the seed, so two files of equal length hold the same bytes in every run.
        std::mt19937_64 random(size);
        for (std::size_t i = 0; i < size; i += 8) {
            std::uint64_t word = random();
            // Each word gives eight bytes, lowest first. The second bound cuts the last word
            // short: a size of 13 takes 8 bytes, then 5.
            for (std::size_t b = 0; b < 8 && i + b < size; ++b) {
                bytes_[i + b] = static_cast<char>(word >> (8 * b));
            }
        }
        std::ofstream(path_, std::ios::binary)
            .write(bytes_.data(), static_cast<std::streamsize>(size));
    }
    ~TemporaryFile() {
        // The overload with an error code reports a failed removal without throwing from the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::string path() const { return path_.string(); }
    const std::string& bytes() const { return bytes_; }

private:
    std::filesystem::path directory_;
    std::filesystem::path path_;
    std::string bytes_;
};

}  // namespace filesend::testing
