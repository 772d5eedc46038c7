#include "store/text_moves.h"

namespace vemo {

void TextMoves::Holder(std::string& text) {
  if (!text.empty()) holders_.push_back({&text});
}

void TextMoves::Put(std::string_view view, std::string& to) {
  // A view of a whole text starts where its holder's bytes start, and no
  // two holders share their bytes.
  for (std::size_t h = 0; h < holders_.size() && !view.empty(); ++h) {
    const std::string& held = *holders_[h].text;
    if (held.data() == view.data() && held.size() == view.size()) {
      wanted_.push_back({h, &to});
      return;
    }
  }
  to.assign(view);
}

void TextMoves::Run() {
  for (const Wanted& wanted : wanted_) {
    Held& held = holders_[wanted.holder];
    if (held.taken_by == nullptr) {
      *wanted.to = std::move(*held.text);
      held.taken_by = wanted.to;
    } else {
      *wanted.to = *held.taken_by;
    }
  }
  wanted_.clear();
}

}  // namespace vemo
