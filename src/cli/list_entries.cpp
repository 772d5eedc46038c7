#include "cli/list_entries.h"

#include <clocale>

#include "cli/standard_output.h"
#include "platform/core/errors.h"
#include "platform/posix/files/posix_file_system.h"
#include "platform/posix/report_text.h"
#include "store/list_codec.h"
#include "store/list_reading.h"

namespace vemo {

int ListEntries(const std::string& data_file, bool all) {
  std::setlocale(LC_ALL, "");  // the glyphs go out in the user's character set
  EntryArray entries;
  try {
    // Read in pieces and listed in pieces: a large list is held once.
    PosixFileSystem files;
    entries = ReadEntries(*files.OpenFile(data_file));
  } catch (const PlatformError& error) {
    // The detail names the file, its directory and the system's reason.
    Report(error.detail().empty()
               ? "cannot read " + data_file + ": error " + std::to_string(error.number()) + ", " +
                     ErrorText(error.number())
               : error.detail());
    return 1;
  }
  StandardOutput out;
  WriteEntryListing(entries, all, [&out](std::string_view piece) { out.Write(piece); });
  return out.Close() ? 0 : 1;
}

}  // namespace vemo
