// What the read-back of a save needs besides the comparison itself: the
// stamp of the bytes written (content_hash.h) and whether a load of them
// gives back the entries as they are (no entry holds a CR, an LF or a
// Ctrl-Z). Worked out on a thread of its own while the disk takes the
// write (after the bytes went to the system, so that the two do not share
// the memory's bandwidth), so that the read-back after it only reads and
// compares, and a large entry is not gone through twice more with the file.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

#include "platform/core/file_system.h"
#include "store/content_hash.h"
#include "store/entry_history.h"

namespace vemo {

struct PiecesDigest {
  FileStamp stamp;
  bool loads_back = true;
};

PiecesDigest DigestOf(const BytePieces& pieces);

// A list of short lines is hashed at once when asked for, and its file
// looked at before it is written: a thread would cost more than the work.
constexpr std::size_t kBytesWorthAThread = 1 << 20;

class WrittenDigest {
 public:
  // For the pieces, views of the texts held: they are held here too, so
  // that none goes (and no other text takes its place) meanwhile.
  WrittenDigest(BytePieces pieces, std::vector<SharedText> texts);
  ~WrittenDigest();
  WrittenDigest(const WrittenDigest&) = delete;
  WrittenDigest& operator=(const WrittenDigest&) = delete;

  // Starts working it out on a thread of its own, for pieces of a
  // megabyte or more. Where none is started, Of() works it out.
  void Start();
  // The digest of these pieces, or nothing when they are not the ones
  // given (an entry changed since, so they are other views).
  const PiecesDigest* Of(const BytePieces& pieces);

 private:
  void Finish();

  const BytePieces pieces_;
  const std::vector<SharedText> texts_;
  PiecesDigest digest_;
  std::thread worker_;
  bool done_ = false;
};

}  // namespace vemo
