#include "store/written_digest.h"

#include <signal.h>

#include <new>
#include <system_error>
#include <utility>

#include "store/list_codec.h"

namespace vemo {

PiecesDigest DigestOf(const BytePieces& pieces) {
  PiecesDigest digest;
  ContentHash hash;
  for (std::size_t n = 0; n < pieces.size(); ++n) {
    hash.Add(pieces[n]);
    if (IsEntryPiece(n) && !LoadsBackAsWritten(pieces[n])) digest.loads_back = false;
  }
  digest.stamp = StampOf(hash);
  return digest;
}

// The worker takes no signal: each one the program handles stays with the
// thread that runs the program.
WrittenDigest::WrittenDigest(BytePieces pieces, std::vector<SharedText> texts)
    : pieces_(std::move(pieces)), texts_(std::move(texts)) {}

// A list of short lines is hashed at once when asked for: a thread would
// cost more than the work.
constexpr std::size_t kBytesWorthAThread = 1 << 20;

void WrittenDigest::Start() {
  if (done_ || worker_.joinable()) return;
  std::size_t bytes = 0;
  for (const std::string_view piece : pieces_) bytes += piece.size();
  if (bytes < kBytesWorthAThread) return;
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    worker_ = std::thread([this] { digest_ = DigestOf(pieces_); });
  } catch (const std::system_error&) {
    // No thread to be had: worked out when it is asked for.
  } catch (const std::bad_alloc&) {
    // Nor the memory for one.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

WrittenDigest::~WrittenDigest() {
  if (worker_.joinable()) worker_.join();
}

void WrittenDigest::Finish() {
  if (done_) return;
  if (worker_.joinable())
    worker_.join();
  else
    digest_ = DigestOf(pieces_);
  done_ = true;
}

const PiecesDigest* WrittenDigest::Of(const BytePieces& pieces) {
  Finish();
  if (pieces.size() != pieces_.size()) return nullptr;
  for (std::size_t n = 0; n < pieces.size(); ++n)
    if (pieces[n].data() != pieces_[n].data() || pieces[n].size() != pieces_[n].size())
      return nullptr;
  return &digest_;
}

}  // namespace vemo
