// Tells the program that another program may have written the data file,
// so that the list shows the change at once. The watch has a descriptor the
// terminal's wait sleeps on beside the keyboard's: while nothing happens to
// the file nothing wakes the program.
#pragma once

namespace vemo {

class ListWatch {
 public:
  virtual ~ListWatch() = default;
  // Readable when something happened to the file; -1 when the watch has
  // no descriptor (the headless double, a system without the service).
  virtual int descriptor() const = 0;
  // Takes what happened since the last call, without waiting: whether the
  // file may have been written, replaced, removed or made again.
  virtual bool TakeActivity() = 0;
};

}  // namespace vemo
