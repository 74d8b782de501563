#pragma once
// A block of IPv4 addresses written ADDR[/BITS], as --allow names the
// receivers that may fetch.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace filesend {

class Ipv4Range {
public:
    // One address: ADDR/32.
    Ipv4Range() = default;

    // "a.b.c.d" or "a.b.c.d/BITS", BITS a decimal 0 to 32 without sign or
    // leading zero. NotAnAddress when the address is no dotted IPv4 address,
    // the mask is no such number, or the address has bits set past the mask
    // (a mistyped mask would otherwise let in far more than meant).
    static Ipv4Range from_text(const std::string& text);

    // The address in network byte order.
    bool contains(std::uint32_t address) const noexcept;

    int bits() const noexcept { return bits_; }
    // "a.b.c.d/BITS".
    std::string text() const;

    bool operator==(const Ipv4Range&) const = default;

private:
    std::uint32_t first_ = 0;  // host byte order, the bits past the mask clear
    int bits_ = 32;
};

// Who may fetch: every address when the list is empty, else those that one
// of its ranges contains (the address in network byte order).
using AllowList = std::vector<Ipv4Range>;
bool allows(std::span<const Ipv4Range> list, std::uint32_t address) noexcept;

}  // namespace filesend
