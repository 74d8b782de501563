#pragma once
// The name a file is kept under beside one of the same name: "NAME (1).ext",
// the next free one.

#include <functional>
#include <optional>
#include <string>

namespace filesend {

// The name with " (n)" before its extension (the text from its last dot,
// unless the name starts there): "a.tar.gz" -> "a.tar (2).gz", "notes" ->
// "notes (2)".
std::string numbered_name(const std::string& name, int n);

// The first numbered_name(name, n), n = 1, 2, ... up to a bound, that
// `taken` says is free; none when every one is taken.
std::optional<std::string> next_free_name(const std::string& name,
                                          const std::function<bool(const std::string&)>& taken);

}  // namespace filesend
