/*
 * Computes SHA-256 with one OpenSSL EVP context, which the constructor starts, update feeds and
 * hex_digest finishes, so the calls must come in that order.
 */
#include <openssl/evp.h>

#include <stdexcept>

#include "receive/sha256_digest.h"
#include "receive/sha256_digest_hex.h"

namespace filesend {

struct Sha256Digest::Context {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> evp{EVP_MD_CTX_new()};
};

Sha256Digest::Sha256Digest() : context_(std::make_unique<Context>()) {
    if (!context_->evp || EVP_DigestInit_ex(context_->evp.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
}

// Defaulted here, where Context is complete, because unique_ptr needs the full type to delete it.
Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::update(std::span<const char> bytes) {
    EVP_DigestUpdate(context_->evp.get(), bytes.data(), bytes.size());
}

std::string Sha256Digest::hex_digest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->evp.get(), digest, &length);
    // The buffer fits the largest digest; length is 32 for SHA-256, which gives 64 digits.
    return lowercase_hex({digest, length});
}

}  // namespace filesend
