#pragma once
// Every receiver holds one descriptor of the serving process. Where the
// system keeps a soft limit of them below the hard one (1,024 on many
// desktops, kept low only for programs that use select), a class of
// receivers past it would wait in the listen queue until others left.

namespace filesend {

// Raises the soft limit of open descriptors to the hard limit; where there is
// no such limit, or it cannot be raised, nothing changes.
void raise_descriptor_limit() noexcept;

}  // namespace filesend
