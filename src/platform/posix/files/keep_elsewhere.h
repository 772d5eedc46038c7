// Where the entries go when the data file must not or cannot take them (a
// stop signal while the disk is full, another program's change that is not
// written over): NAME.vemo-unsaved beside the data file, replaced as a save
// replaces a file; when that cannot be written either (the same full disk,
// a directory that is gone or read-only), a new NAME.vemo-unsaved-XXXXXX in
// the user's home directory, else in the temp directory.
//
// The file is never readable by more users than the data file: beside it,
// it gets the data file's owner, group, read and write bits and extended
// attributes (ACLs), or only the owner's bits when those cannot all be
// given; elsewhere, where the directory no longer shields it, it is the
// user's alone (0600). It is made under a new name and renamed or left in
// place, so a link planted where it goes is never followed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/fault_hook.h"

namespace vemo {

// directory is the absolute directory that really holds the data file and
// name its name there; the pieces are written one after another, from where
// they are held. Returns the path written; throws the PlatformError of the
// last place tried when none could be written.
std::string KeepEntriesElsewhere(const std::string& directory, const std::string& name,
                                 const std::vector<std::string_view>& pieces,
                                 const FaultHook& fault);

}  // namespace vemo
