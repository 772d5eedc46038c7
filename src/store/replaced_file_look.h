// The save's look for another program's change of a large list, taken while
// the disk takes the new bytes rather than before they are written: the
// file the save is to replace is read and hashed on a thread of its own and
// compared with the stamp of the file as last read or written here. The
// save replaces it only when the two are alike; else the change is taken
// in and the save made again. The same thread first reads the new file back
// from the system's cache and compares it with the pieces written, so that
// the read-back after the rename need not read it again, and looks at the
// old file last, as near the rename as it can. The save's digest
// of its pieces (written_digest.h) is started at the same moment.
#pragma once

#include <exception>
#include <memory>
#include <thread>

#include "platform/core/file_system.h"
#include "store/content_hash.h"
#include "store/written_digest.h"

namespace vemo {

class ReplacedFileLook final : public ReplaceWatch {
 public:
  // The pieces written, views of texts that the digest holds.
  ReplacedFileLook(const FileStamp& seen, WrittenDigest& digest, BytePieces pieces);
  // Waits for the thread, on every way out of a save.
  ~ReplacedFileLook() override;
  ReplacedFileLook(const ReplacedFileLook&) = delete;
  ReplacedFileLook& operator=(const ReplacedFileLook&) = delete;

  void Written(std::unique_ptr<FileReader> old, std::unique_ptr<FileReader> written) override;
  // True when the file holds what was last seen, or there is none. Throws
  // what reading it threw (a read that failed, no memory).
  bool MayReplace() override;
  void Replaced(bool holds_written) override { holds_written_ = holds_written; }

  // Once replaced: whether the file under the name was the one written, and
  // it held exactly the pieces when it was read back. A read of it that
  // failed is no failure: it is then read back after the rename.
  bool ReadBackMeanwhile() const { return holds_written_ && written_holds_pieces_; }
  // The file looked at, once the look is over; null when there was none.
  // After the replace its descriptor may be the file's last: the system
  // frees a large file's cached pages at that close.
  std::unique_ptr<FileReader> TakeOld();

 private:
  void Look();
  void Join();

  const FileStamp seen_;
  WrittenDigest& digest_;
  const BytePieces pieces_;
  std::unique_ptr<FileReader> old_;
  std::unique_ptr<FileReader> written_;
  FileStamp found_;
  std::exception_ptr failure_;
  bool written_holds_pieces_ = false;
  bool holds_written_ = false;
  std::thread worker_;
  bool looked_ = false;
};

}  // namespace vemo
