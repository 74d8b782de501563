#!/usr/bin/env bash
# scripts/check-layers passes on the tree as it stands and fails on each
# include that goes up a floor or sideways, planted in a copy of DEPS's table.
set -euo pipefail
source_dir=$1
check=$source_dir/scripts/check-layers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$source_dir" >/dev/null

# plant DIR FILE INCLUDE: a tree of DEPS and one source that includes INCLUDE.
plant() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/$(dirname "$1")"
  cp "$source_dir/DEPS" "$work/tree/"
  printf '#include "%s"\n' "$2" >"$work/tree/$1"
}

failed=0
# Each row: the planted source, what it includes, and whether that is allowed.
while read -r file include verdict; do
  plant "$file" "$include"
  if "$check" "$work/tree" >"$work/out" 2>&1; then got=allowed; else got=refused; fi
  if [ "$got" != "$verdict" ]; then
    echo "FAIL: $file including $include was $got, expected $verdict"; cat "$work/out"; failed=1
  elif [ "$got" = refused ] && ! grep -qF "$file:1: " "$work/out"; then
    echo "FAIL: the refusal of $file does not name the line"; cat "$work/out"; failed=1
  fi
done <<'ROWS'
core/port.cpp           receive/part_file.h       refused
base/unique_fd.h        protocol/chunk_size.h     refused
client/fetch_client.cpp service/file_service.h    refused
tools/fetch/main.cpp    tools/serve/serve_main.h  refused
socket/connect.cpp      core/errors.h             refused
client/fetch_client.cpp core/errors.h             refused
receive/part_file.cpp   core/transfer.h           refused
tools/fetch/main.cpp    core/served_file.h        refused
tools/fetch/main.cpp    client/fetch_client.h     refused
tools/serve/main.cpp    net/ipv4_address.h        refused
ui/main.cpp             net/descriptor_limit.h    refused
receive/part_file.cpp   client/fetch_client.h     allowed
tools/fetch/main.cpp    tools/common/port.h       allowed
tests/core/a_test.cpp   ui/receive_window.h       allowed
core/port.cpp           core/port.h               allowed
core/port.cpp           gtest/gtest.h             allowed
ROWS
exit "$failed"
