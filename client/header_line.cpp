/*
 * Hands a header line to read_header_line and turns each fault it reports into a FetchError that
 * says what the line lacks.
 */
#include "client/header_line.h"

#include <utility>

#include "client/fetch_error.h"
#include "names/printable_text.h"

namespace filesend {

FileHeader parse_header_line(std::string_view line) {
    HeaderLineReading reading = read_header_line(line);
    switch (reading.fault) {
        case HeaderLineFault::none:
            break;
        case HeaderLineFault::no_bar:
            throw FetchError("The server's header line has no '|': \"" + printable_text(line) +
                             "\"");
        case HeaderLineFault::no_decimal_size:
            throw FetchError("The server's header line has no decimal size before '|': \"" +
                             printable_text(line) + "\"");
        case HeaderLineFault::size_too_large:
            // Quotes only what stands before the bar: from "N|a.txt" the message takes N.
            throw FetchError("The server's file size is too large: " +
                             std::string(line.substr(0, line.find('|'))));
    }
    // A plain return would copy the member of a local, so the move is spelled out.
    return std::move(reading.header);
}

}  // namespace filesend
