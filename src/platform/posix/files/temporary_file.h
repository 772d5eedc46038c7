// The files a save makes beside the data file, and the writes into them.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/save_temporary_name.h"
#include "platform/posix/system_call.h"

namespace vemo {

// Makes a new file, mode 0600, named prefix + six random letters or digits
// in the directory dir_fd, never over an existing name. Gives its
// descriptor and sets name, or the errno of the failure.
SystemCallResult<int> CreateUniqueFile(int dir_fd, std::string_view prefix, std::string& name,
                                       const FaultHook& fault);

// Removes a file a save made; a failure leaves it, for the next start's
// clean-up.
void RemoveName(int dir_fd, const std::string& name, const FaultHook& fault);

// Makes the directory's entries durable (a rename, a new or removed name).
// Past the point of no return of a save, so nothing can fail it.
void SyncDirectory(int dir_fd);

}  // namespace vemo
