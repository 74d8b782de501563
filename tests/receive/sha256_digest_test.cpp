/*
 * Checks that a digest depends on the bytes fed to it and not on how they are cut into update
 * calls. The tests take messages and expected digests from one table, feed them whole, in uneven
 * pieces, at each split point or interleaved between two objects, and compare the hex text at the
 * end.
 */
#include "receive/sha256_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace filesend {
namespace {

struct Vector {
    std::string name;
    std::string message;
    // Lowercase hex, 64 characters, because the tests compare it as text.
    std::string digest;
};

// The standard test messages of SHA-256.
std::vector<Vector> standard_vectors() {
    // The order matters: later tests pick "abc" as entry 1 and the 448-bit message as entry 2.
    return {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "m"
         "nopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a million a", std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
}

std::string digest_of(const std::string& message) {
    Sha256Digest digest;
    digest.update(message);
    return digest.hex_digest();
}

TEST(Sha256Digest, StandardVectorsInOnePiece) {
    for (const Vector& vector : standard_vectors()) {
        EXPECT_EQ(digest_of(vector.message), vector.digest) << vector.name;
    }
}

// Pieces of sizes that fall on and across the 64-byte blocks, empty ones among
// them, as a transfer's chunks and resumed parts feed the digest.
TEST(Sha256Digest, StandardVectorsInPieces) {
    const std::vector<std::size_t> sizes = {1, 0, 63, 64, 65, 3, 127, 1000, 32768};
    for (const Vector& vector : standard_vectors()) {
        Sha256Digest digest;
        std::span<const char> rest(vector.message);
        // A piece of 0 leaves rest as it was, but i still advances, so the loop ends. The running
        // totals 1, 1, 64, 128, 193 land on block edges and then pass them. The empty message
        // skips the loop, so its digest is taken without an update.
        for (std::size_t i = 0; !rest.empty(); ++i) {
            const std::size_t piece = std::min(sizes[i % sizes.size()], rest.size());
            digest.update(rest.first(piece));
            rest = rest.subspan(piece);
        }
        EXPECT_EQ(digest.hex_digest(), vector.digest) << vector.name;
    }
}

TEST(Sha256Digest, EverySplitOfAMessageGivesOneDigest) {
    // A copy, since the table is a temporary and the span below points into this message.
    const Vector vector = standard_vectors()[2];
    const std::span<const char> message(vector.message);
    // The message has 56 bytes, so split runs from 0 to 56, and at both ends one update is empty.
    for (std::size_t split = 0; split <= message.size(); ++split) {
        Sha256Digest digest;
        digest.update(message.first(split));
        digest.update(message.subspan(split));
        EXPECT_EQ(digest.hex_digest(), vector.digest) << "split at " << split;
    }
}

// Each digest owns its state: two running at once do not mix.
TEST(Sha256Digest, DigestsRunningTogetherStaySeparate) {
    Sha256Digest first;
    Sha256Digest second;
    first.update(std::string("ab"));
    second.update(std::string("abcdbcdecdefdefgefghfghighijhijk"));
    first.update(std::string("c"));
    second.update(std::string("ijkljklmklmnlmnomnopnopq"));
    // "ab" and "c" join to entry 1; the 32 and 24 bytes given to second join to entry 2.
    EXPECT_EQ(first.hex_digest(), standard_vectors()[1].digest);
    EXPECT_EQ(second.hex_digest(), standard_vectors()[2].digest);
}

}  // namespace
}  // namespace filesend
