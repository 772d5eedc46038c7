/*
 * Narrows a list of candidate indexes while a line arrives in pieces: Start fills it, Take drops
 * the texts that differ, and End picks one whose whole length was matched.
 */
#include "store/known_prefix.h"

#include <algorithm>
#include <cstring>

namespace vemo {

void KnownPrefix::Start() {
  candidates_.clear();
  for (std::size_t k = 0; k < known_.size(); ++k)
    if (!known_[k].empty()) candidates_.push_back(k);
  matched_ = 0;
  last_ = candidates_.empty() ? 0 : candidates_.front();
  active_ = !candidates_.empty();
}

bool KnownPrefix::Take(std::string_view bytes) {
  if (!active_) return false;
  // Noted before the erase: if no candidate survives, matched_ is unchanged and this text still
  // holds the earlier bytes for Prefix().
  last_ = candidates_.front();
  const auto differs = [&](std::size_t k) {
    const std::string_view text = known_[k];
    return text.size() - matched_ < bytes.size() ||
           std::memcmp(text.data() + matched_, bytes.data(), bytes.size()) != 0;
  };
  candidates_.erase(std::remove_if(candidates_.begin(), candidates_.end(), differs),
                    candidates_.end());
  if (candidates_.empty()) {
    active_ = false;
    return false;
  }
  matched_ += bytes.size();
  last_ = candidates_.front();
  return true;
}

std::string_view KnownPrefix::Prefix() const {
  if (matched_ == 0) return {};
  return known_[last_].substr(0, matched_);
}

std::optional<std::size_t> KnownPrefix::End() {
  if (!active_) return std::nullopt;
  active_ = false;
  // A candidate may be longer than the line: after "ab", a known "abc" is still here but is not
  // the line.
  for (const std::size_t k : candidates_)
    if (known_[k].size() == matched_) return k;
  return std::nullopt;
}

}  // namespace vemo
