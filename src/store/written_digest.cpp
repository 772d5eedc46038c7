/*
 * Hashes a save's pieces and checks its entries in one pass, on a worker thread when they are
 * large, else in the first call of Of(), which joins any worker before it reads the result.
 */
#include "store/written_digest.h"

#include <utility>

#include "store/list_codec.h"
#include "store/quiet_thread.h"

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

WrittenDigest::WrittenDigest(BytePieces pieces, std::vector<SharedText> texts)
    : pieces_(std::move(pieces)), texts_(std::move(texts)) {}

void WrittenDigest::Start() {
  // Assigning over a joinable thread would end the program, so a second call does nothing.
  if (done_ || worker_.joinable()) return;
  std::size_t bytes = 0;
  for (const std::string_view piece : pieces_) bytes += piece.size();
  if (bytes < kBytesWorthAThread) return;
  // Without a thread it is worked out when it is asked for.
  worker_ = StartQuietThread([this] { digest_ = DigestOf(pieces_); });
}

// The worker uses pieces_ and digest_, so it must end before they go.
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
  // Compared by address and size, not by bytes, so equal text held elsewhere gives null too.
  for (std::size_t n = 0; n < pieces.size(); ++n)
    if (pieces[n].data() != pieces_[n].data() || pieces[n].size() != pieces_[n].size())
      return nullptr;
  return &digest_;
}

}  // namespace vemo
