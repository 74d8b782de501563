#pragma once
// Failures of the receiving side: connection, header line, early close.

#include <string>
#include <utility>

#include "core/errors.h"

namespace filesend {

class EFetchError : public Error {
public:
    explicit EFetchError(std::string message) : Error("EFetchError", std::move(message)) {}
};

// The receive timeout ran out with no byte from the server.
class EFetchTimeout : public EFetchError {
public:
    using EFetchError::EFetchError;
};

}  // namespace filesend
