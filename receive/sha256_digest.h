#pragma once
// SHA-256 of a byte stream fed in pieces.

#include <memory>
#include <span>
#include <string>

namespace filesend {

class Sha256Digest {
public:
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void update(std::span<const char> bytes);
    // The digest of everything fed so far, as 64 lowercase hex digits. Ends
    // the stream: feed nothing after it.
    std::string hex_digest();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace filesend
