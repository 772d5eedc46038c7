// Texts given as views of where they are held, made shared texts without a
// copy: a view of a shared text is that text, and a view of a string is
// the string's text moved into a shared one, made once and shared by every
// view of it. So a large text read once is held once, wherever it ends up
// (an entry, the base of the next merge, an undo step).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/entry_history.h"

namespace vemo {

// The empty text, shared by every empty entry.
const SharedText& NoText();

class TextMoves {
 public:
  // A text a view may show.
  void Holder(const SharedText& text);
  // A string whose text may be taken: the first view of it leaves it empty.
  void Holder(std::string& text);
  // The text the view shows, shared where it is held; a view that lies in
  // no holder (nor is empty) is copied. Views are matched by where they
  // lay when their holder was given.
  SharedText Take(std::string_view view);

 private:
  struct Held {
    const char* data;
    std::size_t size;
    std::string* from;  // a string not yet taken, else null
    SharedText text;
  };
  std::vector<Held> holders_;
};

}  // namespace vemo
