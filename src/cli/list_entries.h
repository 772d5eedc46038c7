// vemo --list: the entries of the data file on stdout, for scripts and
// status bars. Needs no terminal, takes no lock and never writes the file.
#pragma once

#include <string>

namespace vemo {

// Returns the exit status: 0 when the entries were written, 1 when the file
// could not be read (a report on stderr names it) or stdout failed.
int ListEntries(const std::string& data_file, bool all);

}  // namespace vemo
