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
  ListContents contents;
  try {
    // Read in pieces: a large list is held once.
    PosixFileSystem files;
    FileStamp stamp;
    contents = ReadLines(*files.OpenFile(data_file), stamp);
  } catch (const PlatformError& error) {
    // The detail names the file, its directory and the system's reason.
    Report(error.detail().empty()
               ? "cannot read " + data_file + ": error " + std::to_string(error.number()) + ", " +
                     ErrorText(error.number())
               : error.detail());
    return 1;
  }
  MoveNonEmptyUp(contents.entries);
  return WriteStandardOutputAndClose(EntryListing(contents.entries, all)) ? 0 : 1;
}

}  // namespace vemo
