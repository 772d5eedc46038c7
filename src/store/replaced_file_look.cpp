#include "store/replaced_file_look.h"

#include <utility>

#include "store/list_reading.h"
#include "store/quiet_thread.h"

namespace vemo {

ReplacedFileLook::ReplacedFileLook(const FileStamp& seen, WrittenDigest& digest)
    : seen_(seen), digest_(digest) {}

ReplacedFileLook::~ReplacedFileLook() {
  if (worker_.joinable()) worker_.join();
}

void ReplacedFileLook::Written(std::unique_ptr<FileReader> old) {
  digest_.Start();
  old_ = std::move(old);
  if (old_ == nullptr || worker_.joinable()) return;
  // Without a thread the file is read when the answer is asked for.
  worker_ = StartQuietThread([this] { Look(); });
}

// On the worker: what goes wrong is kept for the saving thread to throw.
void ReplacedFileLook::Look() {
  try {
    found_ = StampOfFile(*old_);
  } catch (...) {
    failure_ = std::current_exception();
  }
  looked_ = true;
}

bool ReplacedFileLook::MayReplace() {
  if (old_ == nullptr) return true;  // the name holds no file to miss a change of
  if (worker_.joinable())
    worker_.join();
  else if (!looked_)
    Look();
  old_->Settle();
  if (failure_) std::rethrow_exception(failure_);
  return found_ == seen_;
}

std::unique_ptr<FileReader> ReplacedFileLook::TakeOld() {
  if (worker_.joinable()) worker_.join();
  return std::move(old_);
}

}  // namespace vemo
