#include "store/text_moves.h"

#include <memory>
#include <utility>

namespace vemo {

const SharedText& NoText() {
  static const SharedText none = std::make_shared<const std::string>();
  return none;
}

void TextMoves::Holder(const SharedText& text) {
  if (text && !text->empty()) holders_.push_back({text->data(), text->size(), nullptr, text});
}

void TextMoves::Holder(std::string& text) {
  if (!text.empty()) holders_.push_back({text.data(), text.size(), &text, nullptr});
}

SharedText TextMoves::Take(std::string_view view) {
  if (view.empty()) return NoText();
  // A view of a whole text starts where its holder's bytes start. Holders
  // given the same bytes are one shared text (an entry, its base and its
  // undo steps share one), so the first that matches is the right one.
  for (Held& held : holders_) {
    if (held.data != view.data() || held.size != view.size()) continue;
    if (held.from != nullptr) {
      held.text = std::make_shared<const std::string>(std::move(*held.from));
      held.from = nullptr;
    }
    return held.text;
  }
  return std::make_shared<const std::string>(view);
}

}  // namespace vemo
