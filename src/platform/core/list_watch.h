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
  // The program is about to end: the watch stops watching, so that letting
  // it go at the end finds nothing for the kernel to wait for (the kernel
  // waits some milliseconds for a watch still in place when its
  // descriptor closes, after the terminal is already put back). Resume
  // watches again, for a run that goes on after all (a save that failed).
  virtual void Suspend() {}
  virtual void Resume() {}
};

}  // namespace vemo
