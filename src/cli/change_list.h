// vemo --add TEXT and vemo --clear N: one change to the data file from a
// script, a cron job or a key binding, whether or not a vemo has the list
// open. The read, the change and the write happen under the list's write
// guard, the one every save of the running program takes too, and the
// write is the program's own atomic save; a running vemo shows the change
// at once. Neither needs a terminal.
#pragma once

#include <string>
#include <string_view>

namespace vemo {

// TEXT, in the locale's character set, goes into the first empty entry;
// a missing file is made. 0 when added; 1 when the list is full or the file
// could not be read or written (a report on stderr says which); 2 when
// TEXT is no text F1 could type.
int AddEntry(const std::string& data_file, std::string_view text);

// Entry n, numbered as --list numbers it, becomes empty as F4 makes it; the
// entries after it move up at the next load. 0 when done or when it was
// empty already; 1 when the file could not be read or written.
int ClearEntryOfFile(const std::string& data_file, int n);

}  // namespace vemo
