// What can tell, without reading the data file, that no program has written
// it since a read of it began: the list's watch, which the kernel tells of
// a write in the writer's own call. A save asks it before it would read the
// whole file again to look for another program's change.
#pragma once

#include <cstdint>
#include <optional>

namespace vemo {

class WriteWitness {
 public:
  virtual ~WriteWitness() = default;
  // A read of the file open as fd is about to begin: a mark of what the
  // witness has seen so far, when it sees every write to that very file
  // from now on; nothing when it cannot (not watching, another file).
  virtual std::optional<std::uint64_t> MarkFor(int fd) = 0;
  // Whether nothing has happened to the file since mark was given. What
  // is waiting to be told is taken first; any doubt (events lost, a read
  // that failed, the watch stopped since) is a change.
  virtual bool QuietSince(std::uint64_t mark) = 0;
};

}  // namespace vemo
