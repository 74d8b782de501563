#pragma once
// Paths for the Windows file calls that take any length: the \\?\ form of a
// path passes the system's 260-character limit, whatever the system's
// settings. Windows only. The form is for the calls alone: what a user is
// shown stays the path as given.

#include <string>

namespace filesend {

// The path made absolute (against the current folder, with `.`, `..` and
// `/` resolved as the system resolves them) and prefixed: `\\?\C:\...`, or
// `\\?\UNC\server\share\...` for a share. A path already in a prefixed or
// device form (`\\?\`, `\\.\`), a device name the system resolves to one
// (`NUL`, `CON`) and an empty path come back as they are.
std::wstring long_path(const std::wstring& path);

}  // namespace filesend
