#pragma once
// Failures of the receiving side: connection, header line, early close.

#include <string>
#include <utility>

#include "core/errors.h"

namespace filesend {

class FetchError : public Error {
public:
    explicit FetchError(std::string message) : Error("FetchError", std::move(message)) {}
};

// The receive timeout ran out with no byte from the server.
class EFetchTimeout : public FetchError {
public:
    using FetchError::FetchError;
};

}  // namespace filesend
