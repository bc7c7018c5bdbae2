// Files users hand us (DB.DAT, logs): opened only when they are regular files, and replaced with new
// text whole or not at all. Status codes as core/status_codes.h gives them.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "core/status_codes.h"

// What the functions below return, beside the error numbers, for a name that is there but is no
// regular file (a FIFO, a device, a socket); a directory is EISDIR.
inline constexpr int kNotRegularFile = -1;

// Opens `path` with `flags` (O_RDONLY, O_RDWR...) only when it is a regular file (after following
// links, or not with O_NOFOLLOW in `flags`). The type is learnt from a descriptor that opens nothing
// (O_PATH) before the real open, so a device behind the name (a tape, a modem, /dev/ptmx) is never
// opened, and a FIFO never blocks. Returns 0 with the descriptor and its stat, the error number of
// the failed open, EISDIR or kNotRegularFile.
int OpenRegular(const char* path, int flags, int& descriptor, struct stat& info);
// The same with a status code: the status of the failed open, or status 5 for anything but a
// regular file.
int OpenRegularFile(const char* path, int flags, FileDirection direction, int& descriptor, struct stat& info);

// The directory part of a path: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path);

// The file a write to `path` replaces: `path` itself, or the target of the user's own symbolic link;
// a link someone else made is never followed for writing (EACCES). Returns 0 with `target` set, or the
// error number; with ENOENT, `target` is the name that does not exist (where a new file would go).
int FollowOwnLinks(const char* path, std::string& target);

// The access ACL of the file `from` given to the open file `to`, so that replacing a file neither
// widens nor narrows who may use it (a mode alone would widen the group's bits to the ACL's mask).
// Returns 0, or the error number when the ACL cannot be read or given; a file system without ACLs
// has none to keep.
int CopyAccessAcl(const std::string& from, int to);

// Rewrites the open regular file `descriptor` in place to hold exactly `text`, all or nothing: the
// whole text is known to fit (a file-size limit, a full disk) before any old byte changes, and on any
// later failure the old bytes are put back. Holds the old content in memory meanwhile. Returns 0 or
// the error number.
int RewriteInPlace(int descriptor, std::string_view text);

// Replaces the file at `path` with `text` so that it always holds the old text or the new, even when
// several processes replace it at once. Returns 0 or the status of the failure; on failure the file
// is as it was and no temporary file is left.
//
// The text goes to a temporary file of its own beside the file, is flushed to disk and renamed over
// it; the replaced file's owner, group, mode and access ACL are kept. Where that cannot be done (a
// directory the user may not write, an owner or ACL the process cannot give a new file) a writable
// file is rewritten in place. A symbolic link owned by the user is followed and its target replaced;
// a link owned by anyone else is never written through (status 5). Anything but a regular file is
// never replaced.
int ReplaceFileText(const char* path, std::string_view text);
