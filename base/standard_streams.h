#pragma once
// Standard input, output and error closed when a program starts: the next
// descriptor it opens (a socket, a file) would take their place, and text
// meant for the terminal would go there. Each program opens /dev/null (NUL on
// Windows, where a missing standard handle is the same fault) onto any of
// them first thing.

namespace filesend {

// Which of the three were closed at start; each now reads or writes /dev/null.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens /dev/null onto each of descriptors 0 to 2 that is closed. A program
// that cannot do so ends at once with exit status 1: there is nowhere to say
// why, and going on would mix its output into whatever it opens next.
ClosedStandardStreams open_closed_standard_streams();

}  // namespace filesend
