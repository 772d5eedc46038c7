// Whole-file access for the sequential text files. Reading takes the file's
// bytes at open, whole or a piece at a time; writing replaces the file
// atomically at close, from one run of bytes or from pieces written one
// after another. Failures are numbered PlatformErrors (53 when the file does
// not exist).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vemo {

// Bytes to write, one piece after another: the thirteen entries and the
// lines kept after them are written from where they are held, never first
// joined into one copy.
using BytePieces = std::vector<std::string_view>;

// A file open for reading a piece at a time, so that a large one is never
// held whole to be hashed, compared or split into lines.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // The file's size when it was opened; what is read may come out longer or
  // shorter when another program writes it meanwhile.
  virtual std::size_t size() const = 0;
  // Up to `room` bytes into `into`; 0 once the whole file has been read.
  // Throws PlatformError as ReadFile does.
  virtual std::size_t Read(char* into, std::size_t room) = 0;
  // For a file read on another thread than the one that opened it: called
  // on the opening thread once the reading is over, it throws what a read
  // would have thrown there (a test's fault hook sees such reads only
  // then). Nothing for a file read where it was opened.
  virtual void Settle() {}
};

// What a watched replace (FileSystem::ReplaceFileWatched) tells its caller
// on the way, so that the file to be replaced is looked at while the disk
// takes the new bytes.
class ReplaceWatch {
 public:
  virtual ~ReplaceWatch() = default;
  // The new bytes are with the system; the wait for the disk to hold them
  // follows. old is the file they are to replace, open on a descriptor of
  // its own and read from its start: it may be read on another thread,
  // whose reads touch nothing else of the file system, and is settled
  // (FileReader::Settle) on this one. Null when the name holds no file.
  // written is the new file, open the same way, to be read back from the
  // system's cache meanwhile; its reads are not settled, and may be null.
  virtual void Written(std::unique_ptr<FileReader> old, std::unique_ptr<FileReader> written) = 0;
  // Right before the new file takes the name: whether it may. The name is
  // checked after it to hold the file given to Written still (or still
  // none), so that the wait for a look here misses no change of the name.
  // What it throws leaves the old file too, and the new one is removed; a
  // PlatformError of a look at a file the name no longer holds counts as
  // a no.
  virtual bool MayReplace() = 0;
  // Right after the new file took the name: whether the name then held the
  // file given as written (another program may have put one over it).
  virtual void Replaced(bool holds_written) = 0;
};

// Held while one writer reads the file, changes it and writes it back; let
// go when it is destroyed.
class WriteGuard {
 public:
  virtual ~WriteGuard() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The file's bytes. Throws PlatformError 53 when it does not exist.
  virtual std::string ReadFile(const std::string& path) = 0;
  // The file open to be read a piece at a time, with ReadFile's checks and
  // errors; it counts as read once a Read has given its end. By default
  // the pieces come from ReadFile's bytes.
  virtual std::unique_ptr<FileReader> OpenFile(const std::string& path);
  // Replaces the file with exactly these bytes, so that a failure at any
  // point leaves either the old file or the new one, never a cut one.
  virtual void ReplaceFile(const std::string& path, const BytePieces& pieces) = 0;
  void ReplaceFile(const std::string& path, std::string_view bytes) {
    ReplaceFile(path, BytePieces{bytes});
  }
  // ReplaceFile that runs written once the bytes are with the system and
  // before the wait for the disk to hold them, so that other work can go
  // on meanwhile; it may not run when the replace fails. By default after
  // the replace.
  virtual void ReplaceFileMeanwhile(const std::string& path, const BytePieces& pieces,
                                    const std::function<void()>& written) {
    ReplaceFile(path, pieces);
    written();
  }
  // ReplaceFile that shows watch the file it replaces while the disk takes
  // the new bytes, and replaces it only when watch says it may and the
  // name still holds it. False when it did not replace the file: watch
  // said no, another file took the name meanwhile, or the file would be
  // written in place (it has several names), which is no replace to watch;
  // the old file is then as it was and no new one is left. By default
  // never watched: always false, with nothing done.
  virtual bool ReplaceFileWatched(const std::string& /*path*/, const BytePieces& /*pieces*/,
                                  ReplaceWatch& /*watch*/) {
    return false;
  }
  // ReplaceFile for a file of the program's own beside the data file: one
  // it makes gets no permission the data file does not have.
  virtual void ReplaceFileBeside(const std::string& /*data_file*/, const std::string& path,
                                 std::string_view bytes) {
    ReplaceFile(path, bytes);
  }
  // Whether another program has written the file since this program last
  // read or wrote it: the file there is a regular file, but another one or
  // with another size or time of change. False for a file that is gone or
  // was never read here.
  virtual bool ChangedOnDisk(const std::string& path) = 0;
  // Writes the entries of the data file at path to a file of the program's
  // own when the data file must not or cannot take them: path +
  // ".vemo-unsaved" beside it, replacing an older one; when that cannot be
  // written, a new file in the user's home directory, else in the temp
  // directory. Such a file is never readable by more users than the data
  // file. Returns the path written; throws the error of the last place
  // tried when none could be. Written from the pieces where they are held,
  // as ReplaceFile writes them.
  virtual std::string KeepElsewhere(const std::string& path, const BytePieces& pieces) = 0;
  std::string KeepElsewhere(const std::string& path, std::string_view bytes) {
    return KeepElsewhere(path, BytePieces{bytes});
  }
  // Waits until no other writer of this file (another vemo, vemo --add)
  // holds its guard, and holds it: every read-change-write of the list
  // happens under it, so no two writers interleave. Kept short: only around
  // one save. Throws PlatformError when it cannot be had in a few seconds.
  virtual std::unique_ptr<WriteGuard> GuardWrites(const std::string& path) = 0;
};

}  // namespace vemo
