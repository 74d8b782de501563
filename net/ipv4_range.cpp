/*
 * Parses address blocks and tests addresses against them. A range keeps its first address in host
 * order with the bits past the mask clear, so contains() needs just one mask and one comparison;
 * from_text() refuses any text that would break this.
 */
#include "net/ipv4_range.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/errors.h"
#include "net/listen_addresses.h"
#include "socket/ipv4_text.h"

namespace filesend {
namespace {

// 24 bits give 0xFFFFFF00. Zero is apart because shifting a 32-bit value by 32 is undefined.
std::uint32_t mask_of(int bits) { return bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits); }

std::string dotted_host_order(std::uint32_t host) {
    return std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 0xFF) + "." +
           std::to_string((host >> 8) & 0xFF) + "." + std::to_string(host & 0xFF);
}

// A decimal 0 to 32 as written by hand: no sign, no leading zero, no space.
bool parse_bits(const std::string& text, int& bits) {
    // "0" passes, "08" and "032" do not.
    if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] == '0')) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bits);
    return error == std::errc() && end == text.data() + text.size() && bits <= 32;
}

}  // namespace

Ipv4Range Ipv4Range::from_text(const std::string& text) {
    const std::size_t slash = text.find('/');
    const std::string address_text = text.substr(0, slash);
    std::uint32_t address = 0;
    if (!parse_dotted_ipv4(address_text, address)) {
        throw NotAnAddress("'" + text + "' is not an IPv4 address");
    }
    Ipv4Range range;
    // Without a slash bits_ keeps its default of 32, a single address.
    if (slash != std::string::npos && !parse_bits(text.substr(slash + 1), range.bits_)) {
        throw NotAnAddress("'" + text + "' has no mask of 0 to 32 bits after its '/'");
    }
    const std::uint32_t host = ipv4_host_order(address);
    range.first_ = host & mask_of(range.bits_);
    if (range.first_ != host) {
        throw NotAnAddress("'" + text + "' has address bits past its mask: the range is " +
                           range.text());
    }
    return range;
}

bool Ipv4Range::contains(std::uint32_t address) const noexcept {
    // With 0 bits both sides are 0, so every address matches.
    return (ipv4_host_order(address) & mask_of(bits_)) == first_;
}

std::string Ipv4Range::text() const {
    return dotted_host_order(first_) + "/" + std::to_string(bits_);
}

bool allows(std::span<const Ipv4Range> list, std::uint32_t address) noexcept {
    return list.empty() || std::any_of(list.begin(), list.end(), [address](const Ipv4Range& range) {
               return range.contains(address);
           });
}

}  // namespace filesend
