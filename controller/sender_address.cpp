/*
 * Turns what the user typed as host and port into checked values, and keeps the list of recent
 * senders. sender_address trims and splits the text, then passes whatever follows the colon to
 * receive_port, so both boxes follow the same port rules. Each refusal is an exception carrying a
 * translated message that quotes the input.
 */
#include "controller/sender_address.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "protocol/checked_integer_text.h"
#include "protocol/port.h"
#include "texts/catalog.h"

namespace filesend {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// The result is a view into the caller's text. Once a first non-blank is found, the search for the
// last one cannot fail.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

SenderAddress sender_address(std::string_view text) {
    const std::string_view address = trimmed(text);
    if (address.empty()) {
        throw BadSenderAddress(
            translated("Type the sender's address into 主機: HOST, HOST:PORT or an IPv4 address"));
    }
    if (address.find_first_of(kBlanks) != std::string_view::npos) {
        throw BadSenderAddress(
            translated("The sender's address \"{address}\" has a blank inside it",
                       {{"address", std::string(address)}}));
    }
    // The checks run in order: more than one colon is refused before the host is looked at, so
    // "::1" is reported as no HOST:PORT, while ":80" reaches the check for a missing host.
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos) return {std::string(address), std::nullopt};
    if (address.find(':', colon + 1) != std::string_view::npos) {
        throw BadSenderAddress(
            translated("\"{address}\" is no HOST:PORT; senders are reached over IPv4 only",
                       {{"address", std::string(address)}}));
    }
    if (colon == 0) {
        throw BadSenderAddress(translated("\"{address}\" names no host before the port",
                                          {{"address", std::string(address)}}));
    }
    // "host:" passes an empty port on, which receive_port refuses as not a number.
    return {std::string(address.substr(0, colon)), receive_port(address.substr(colon + 1))};
}

std::uint16_t receive_port(std::string_view text) {
    std::int32_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and takes no plus sign, and a value too large for 32 bits is an
    // error. Comparing stop with end refuses a tail, as in "80x". A minus sign does parse, so "-1"
    // gets past here and fails the range check below.
    if (text.empty() || error != std::errc{} || stop != end) {
        throw NotANumber(
            translated("The port must be a number: {port}", {{"port", std::string(text)}}));
    }
    if (value < 1 || value > 65535) {
        throw BadSenderAddress(
            translated("Port {port} is outside 1 to 65535", {{"port", std::to_string(value)}}));
    }
    return static_cast<std::uint16_t>(value);
}

std::string sender_text(const std::string& host, std::uint16_t port) {
    return host + ':' + std::to_string(port);
}

std::vector<std::string> with_recent_sender(std::vector<std::string> senders,
                                            const std::string& sender) {
    // Removing the sender before inserting it moves a known one to the front without a duplicate.
    // With eight others already listed, the new one makes nine and resize drops the last, the
    // least recently used.
    std::erase(senders, sender);
    senders.insert(senders.begin(), sender);
    if (senders.size() > kRecentSenders) senders.resize(kRecentSenders);
    return senders;
}

}  // namespace filesend
