// LineReader's rules for the list file's bytes as they come a piece at a
// time (store/list_reading.h reads the file through it).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/known_prefix.h"
#include "store/list_reading.h"

namespace vemo {

// LineReader's rules, for bytes that come a piece at a time. Lines are read
// as if the file's lines end at CR; a file whose data turns out to hold no
// CR at all is a Unix text file, and its data, gathered as the first line,
// is split again at its LFs once it has ended. A line or the rest that is
// one of the known texts is not held: it stays empty, and same_as names it.
class LineSplitter {
 public:
  // keep_rest false: the bytes after the lines are read past, not kept.
  LineSplitter(std::size_t expected, bool keep_rest, std::vector<std::string_view> known = {})
      : unread_(expected), keep_rest_(keep_rest), prefix_(std::move(known)) {
    prefix_.Start();
  }

  void Take(std::string_view piece);
  // The lines and the rest, once the file has ended.
  SharedReading Finish();

 private:
  enum class State {
    kLine,          // in line n_
    kAfterCr,       // a line has ended at a CR; one LF after it belongs to it
    kBetweenLines,  // LFs after a line's end, skipped
    kRest,          // the lines are read: everything else is the rest
  };

  std::string& Line() { return contents_.entries[n_]; }

  void TakeData(std::string_view data);

  // The bytes of line n_ up to the CR that ends it; what follows it.
  std::string_view TakeLine(std::string_view data);

  // After a line's own end: the next line, or the rest once there are
  // thirteen; skipped LFs up to the next line still count as the rest's.
  void EndedLine();

  // The data ends here, at a Ctrl-Z or the end of the file.
  void EndData();

  bool LineEndsWithLf() const;

  // Part n begins: it is compared with the known texts.
  void StartPart(std::size_t n);

  // Part n has ended: a known text, or its bytes so far copied out.
  void EndPart(std::size_t n);

  // Part n's bytes so far copied out of the known text they begin, which it
  // will not be: with room for the rest of the file, as a line that outgrows
  // its first piece gets.
  void CopyOut(std::size_t n);

  void Hold(std::size_t n, std::string_view so_far, std::size_t more);

  // Split where it lies: the largest of the lines and the rest keeps the
  // room the data was read into, and only the others are copied out of it,
  // so a large line is never held twice.
  void SplitAtLfs();

  // The thirteen lines, then the rest.
  static constexpr std::size_t kParts = std::tuple_size_v<EntryArray> + 1;
  std::string& Part(std::size_t n);

  // Growing by doubling would copy a large line and hold both copies, so a
  // line that outgrows its first piece gets room for the rest of the file.
  void Append(std::size_t n, std::string_view bytes);

  void AppendRest(std::string_view bytes);

  // Room kept beyond a line costs no memory until it is written, but it
  // holds address space: more than the line itself goes back.
  static void GiveBackRoom(std::string& line);

  ListContents contents_;
  std::size_t n_ = 0;  // the line being read
  State state_ = State::kLine;
  std::size_t skipped_lfs_ = 0;
  bool has_cr_ = false;  // in the data, before any Ctrl-Z
  std::size_t unread_;
  const bool keep_rest_;
  KnownPrefix prefix_;
  std::size_t part_ = 0;  // the part prefix_ follows
  std::array<std::optional<std::size_t>, kParts> same_as_{};
};

}  // namespace vemo
