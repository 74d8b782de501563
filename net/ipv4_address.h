#pragma once
// IPv4 addresses to listen on, as the service takes them and tells them.

#include <cstdint>
#include <string>

namespace filesend {

// Every interface (INADDR_ANY), in network byte order like every address here.
inline constexpr std::uint32_t kEveryInterface = 0;

// The address of a dotted IPv4 text. NotAnAddress when the text is no IPv4
// address, or names a broadcast or multicast group, which a listener can be
// bound to but no receiver can ever connect to.
std::uint32_t listen_address_from_text(const std::string& text);

// "a.b.c.d".
std::string dotted_text(std::uint32_t address);

}  // namespace filesend
