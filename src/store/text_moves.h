// Texts given as views of the strings that hold them now, handed to new
// strings without a copy: each holder gives its text up by move to the
// first string that takes it, and any other that takes the same text
// copies it from there. So a large text read once is held once, wherever
// it ends up (an entry, the base of the next merge, the lines kept after
// the entries).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vemo {

class TextMoves {
 public:
  // A string whose text may be taken; it is left empty or as it was.
  void Holder(std::string& text);
  // `to` gets the text `view` shows when Run() runs; a view that lies in
  // no holder is copied now. Every Put comes before Run, while the views
  // still show the holders' texts.
  void Put(std::string_view view, std::string& to);
  void Run();

 private:
  struct Held {
    std::string* text;
    std::string* taken_by = nullptr;
  };
  struct Wanted {
    std::size_t holder;
    std::string* to;
  };
  std::vector<Held> holders_;
  std::vector<Wanted> wanted_;
};

}  // namespace vemo
