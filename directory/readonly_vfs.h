#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace larvanto {

// A VFS over SQLite's own unix one for reading a file that others may be writing: it opens every
// file read-only, never creates or deletes one, and refuses anything that is not a regular file
// (a FIFO would block the open until a writer came). Together with the URI parameter
// readonly_shm=1 nothing is ever written beside the database. Registered on first use.
const char* readOnlyVfsName();

// The longest full path, symbolic links resolved, that the VFS opens: the journal's name, eight
// bytes longer, must still fit Linux's PATH_MAX. SQLite's unix VFS alone stops at 504 bytes, and
// reads a journal or a -wal beside the file only up to 512: past that such a file is refused.
constexpr std::size_t LongestDatabasePath = 4087;

// When something that is not a regular file lies at path (following links): what it is, as
// "Comuni.mdb is a FIFO, not a file". Nothing when the path names a file or nothing at all.
std::optional<std::string> whyNotAFile(const std::string& path);

// Why the VFS last refused a file on this thread, and forgets it; empty when it refused none.
std::string takeVfsRefusal();

} // namespace larvanto
