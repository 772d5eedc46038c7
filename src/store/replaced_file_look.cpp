#include "store/replaced_file_look.h"

#include <utility>

#include "platform/core/errors.h"
#include "store/list_reading.h"
#include "store/quiet_thread.h"

namespace vemo {

ReplacedFileLook::ReplacedFileLook(const FileStamp& seen, WrittenDigest& digest, BytePieces pieces)
    : seen_(seen), digest_(digest), pieces_(std::move(pieces)) {}

ReplacedFileLook::~ReplacedFileLook() { Join(); }

void ReplacedFileLook::Join() {
  if (worker_.joinable()) worker_.join();
}

void ReplacedFileLook::Written(std::unique_ptr<FileReader> old,
                               std::unique_ptr<FileReader> written) {
  digest_.Start();
  if (worker_.joinable()) return;
  old_ = std::move(old);
  written_ = std::move(written);
  // Without a thread the file is read when the answer is asked for, and
  // the new one is read back after the rename.
  worker_ = StartQuietThread([this] { Look(); });
  if (!worker_.joinable()) written_.reset();
}

// On the worker: what goes wrong is kept for the saving thread to throw.
// The new file is read back first and the old one looked at last, so that
// the look ends as near the rename as it can.
void ReplacedFileLook::Look() {
  if (written_ != nullptr) {
    try {
      written_holds_pieces_ = FileHolds(*written_, pieces_);
    } catch (...) {
      written_holds_pieces_ = false;  // read back after the rename
    }
  }
  if (old_ != nullptr) {
    try {
      found_ = StampOfFile(*old_);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
  looked_ = true;
}

bool ReplacedFileLook::MayReplace() {
  Join();
  if (!looked_) Look();
  if (old_ == nullptr) return true;  // the name holds no file to miss a change of
  old_->Settle();
  if (failure_) std::rethrow_exception(failure_);
  return found_ == seen_;
}

std::unique_ptr<FileReader> ReplacedFileLook::TakeOld() {
  Join();
  return std::move(old_);
}

}  // namespace vemo
