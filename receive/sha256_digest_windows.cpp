// SHA-256 from the system's own cryptography (CNG).
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "receive/sha256_digest.h"
#include "receive/sha256_digest_hex.h"

namespace filesend {
namespace {

constexpr ULONG kDigestSize = 32;
// BCryptHashData takes a 32-bit length: larger spans go in pieces.
constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

void check(NTSTATUS status, const char* call) {
    if (status < 0) throw std::runtime_error(std::string("SHA-256 failed in ") + call);
}

struct CloseAlgorithm {
    void operator()(void* algorithm) const { BCryptCloseAlgorithmProvider(algorithm, 0); }
};
struct DestroyHash {
    void operator()(void* hash) const { BCryptDestroyHash(hash); }
};

}  // namespace

struct Sha256Digest::Context {
    std::unique_ptr<void, CloseAlgorithm> algorithm;
    std::unique_ptr<void, DestroyHash> hash;
};

Sha256Digest::Sha256Digest() : context_(std::make_unique<Context>()) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) {
        throw std::runtime_error("SHA-256 is not available");
    }
    context_->algorithm.reset(algorithm);
    BCRYPT_HASH_HANDLE hash = nullptr;
    // With no buffer given, the provider keeps the hash object itself.
    check(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
    context_->hash.reset(hash);
}

Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::update(std::span<const char> bytes) {
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), kLargestPiece);
        // BCryptHashData only reads the input, though its parameter is not const.
        auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
        check(BCryptHashData(context_->hash.get(), input, static_cast<ULONG>(piece), 0),
              "BCryptHashData");
        bytes = bytes.subspan(piece);
    }
}

std::string Sha256Digest::hex_digest() {
    unsigned char digest[kDigestSize];
    check(BCryptFinishHash(context_->hash.get(), digest, kDigestSize, 0), "BCryptFinishHash");
    return lowercase_hex(digest);
}

}  // namespace filesend
