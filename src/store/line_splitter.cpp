/*
 * Cuts a file that arrives in pieces into thirteen lines and a rest, with state_ and n_ carrying
 * the place from one piece to the next. Take sends the bytes before a Ctrl-Z through TakeData's
 * state machine and those from it on to the rest. Append only compares a part's bytes while
 * prefix_ follows that part, and stores them once they differ from the known texts. EndPart then
 * settles whether the part is a known text. Finish comes after the last Take and moves the
 * contents out, so it is called once.
 */
#include "store/line_splitter.h"

#include <algorithm>

namespace vemo {
using list_bytes::kCr;
using list_bytes::kCtrlZ;
using list_bytes::kLf;

void LineSplitter::Take(std::string_view piece) {
  // Stops at zero when more bytes come than expected; unread_ is unsigned and would wrap.
  unread_ -= std::min(unread_, piece.size());
  if (state_ == State::kRest) return AppendRest(piece);
  const std::size_t ctrl_z = piece.find(kCtrlZ);
  TakeData(piece.substr(0, ctrl_z));
  if (ctrl_z == std::string_view::npos) return;
  // The data ends at the Ctrl-Z; it and every byte after it are the rest's.
  if (state_ != State::kRest) EndData();
  AppendRest(piece.substr(ctrl_z));
}

SharedReading LineSplitter::Finish() {
  if (state_ != State::kRest) EndData();
  EndPart(kParts - 1);
  std::optional<std::size_t>& rest_known = same_as_[kParts - 1];
  // Only LFs after the lines (a Ctrl-Z is none): nothing that reads back.
  if (rest_known && prefix_.known()[*rest_known].find_first_not_of(kLf) == std::string::npos)
    rest_known.reset();
  if (contents_.rest.find_first_not_of(kLf) == std::string::npos)
    std::string().swap(contents_.rest);
  GiveBackRoom(contents_.rest);
  return SharedReading{std::move(contents_), same_as_};
}

void LineSplitter::TakeData(std::string_view data) {
  while (!data.empty()) {
    switch (state_) {
      case State::kLine: data = TakeLine(data); break;
      // A piece may end right at the CR; the state waits, so an LF that opens the next piece still
      // belongs to that line end.
      case State::kAfterCr:
        if (data.front() == kLf) data.remove_prefix(1);
        EndedLine();
        break;
      case State::kBetweenLines: {
        const std::size_t lfs = std::min(data.find_first_not_of(kLf), data.size());
        skipped_lfs_ += lfs;
        data.remove_prefix(lfs);
        if (!data.empty()) state_ = State::kLine;
        break;
      }
      case State::kRest: AppendRest(data); return;
    }
  }
}

std::string_view LineSplitter::TakeLine(std::string_view data) {
  for (std::size_t from = 0;;) {
    const std::size_t cr = data.find(kCr, from);
    if (cr == std::string_view::npos) {
      Append(n_, data);
      return {};
    }
    has_cr_ = true;
    // A CR right after an LF kept as a character is a character too.
    const bool after_lf = cr > 0 ? data[cr - 1] == kLf : LineEndsWithLf();
    if (!after_lf) {
      Append(n_, data.substr(0, cr));
      GiveBackRoom(Line());
      EndPart(n_);
      if (++n_ < contents_.entries.size()) StartPart(n_);
      skipped_lfs_ = 0;
      state_ = State::kAfterCr;
      return data.substr(cr + 1);
    }
    from = cr + 1;
  }
}

void LineSplitter::EndedLine() {
  skipped_lfs_ = 0;
  state_ = n_ == contents_.entries.size() ? State::kRest : State::kBetweenLines;
  if (state_ == State::kRest && keep_rest_) StartPart(kParts - 1);
}

void LineSplitter::EndData() {
  if (!has_cr_) {
    // Without a CR all the data belongs to part 0, perhaps only compared so far; the split needs
    // it as a string.
    CopyOut(0);
    return SplitAtLfs();
  }
  if (state_ == State::kLine) {
    // A last line that no CR ends: the LFs it ends with are not its.
    if (LineEndsWithLf()) CopyOut(n_);
    std::string& line = Line();
    while (!line.empty() && line.back() == kLf) line.pop_back();
    skipped_lfs_ = 0;
    EndPart(n_);
  }
  prefix_.Stop();
  // Kept for a Ctrl-Z that may follow, so the rest holds the LFs before it; without one, Finish
  // drops them.
  if (keep_rest_) contents_.rest.assign(skipped_lfs_, kLf);
  state_ = State::kRest;
}

bool LineSplitter::LineEndsWithLf() const {
  // While a line is only compared its entry is still empty, so the last byte is read from the
  // known text.
  if (prefix_.active() && part_ == n_) return prefix_.Prefix().ends_with(kLf);
  const std::string& line = contents_.entries[n_];
  return !line.empty() && line.back() == kLf;
}

void LineSplitter::StartPart(std::size_t n) {
  part_ = n;
  prefix_.Start();
}

void LineSplitter::EndPart(std::size_t n) {
  if (!prefix_.active() || part_ != n) return;
  const std::string_view so_far = prefix_.Prefix();
  same_as_[n] = prefix_.End();
  // With "abcd" known and the line "abc", the bytes matched all along yet are no whole known text,
  // so they are copied here.
  if (!same_as_[n]) Part(n).assign(so_far);
}

void LineSplitter::CopyOut(std::size_t n) {
  if (!prefix_.active() || part_ != n) return;
  const std::string_view so_far = prefix_.Prefix();
  prefix_.Stop();
  Hold(n, so_far, 0);
}

void LineSplitter::Hold(std::size_t n, std::string_view so_far, std::size_t more) {
  if (so_far.empty()) return;
  Part(n).reserve(so_far.size() + more + unread_);
  Part(n).assign(so_far);
}

void LineSplitter::SplitAtLfs() {
  std::string data = std::move(contents_.entries[0]);
  contents_.entries[0] = std::string();
  LineReader reader(data);
  std::array<std::string_view, kParts> parts{};  // the lines, then the rest
  for (std::size_t n = 0; n < contents_.entries.size(); ++n)
    if (const std::optional<std::string_view> line = reader.NextView()) parts[n] = *line;
  if (keep_rest_) parts[kParts - 1] = reader.RestAsItIs();
  std::size_t largest = 0;
  for (std::size_t n = 1; n < kParts; ++n)
    if (parts[n].size() > parts[largest].size()) largest = n;
  // The parts are views into data, so the smaller ones are copied out before it is cut down.
  for (std::size_t n = 0; n < kParts; ++n)
    if (n != largest) Part(n).assign(parts[n]);
  if (!parts[largest].empty()) {
    // For "ab\ncdefg\nh" the largest is "cdefg": from is 3, the resize leaves 8 bytes and the
    // erase the last 5.
    const auto from = static_cast<std::size_t>(parts[largest].data() - data.data());
    data.resize(from + parts[largest].size());
    data.erase(0, from);
    GiveBackRoom(data);
    Part(largest) = std::move(data);
  }
  state_ = State::kRest;
}

std::string& LineSplitter::Part(std::size_t n) {
  return n < contents_.entries.size() ? contents_.entries[n] : contents_.rest;
}

void LineSplitter::Append(std::size_t n, std::string_view bytes) {
  if (bytes.empty()) return;
  if (prefix_.active() && part_ == n) {
    const std::string_view so_far = prefix_.Prefix();
    if (prefix_.Take(bytes)) return;
    Hold(n, so_far, bytes.size());
  }
  std::string& to = Part(n);
  // A first piece is appended without reserving. With 4,000 bytes held in a full string, 1,000
  // coming and 6,000 unread, room for 11,000 is reserved at once.
  if (!to.empty() && to.capacity() - to.size() < bytes.size())
    to.reserve(to.size() + bytes.size() + unread_);
  to.append(bytes);
}

void LineSplitter::AppendRest(std::string_view bytes) {
  if (keep_rest_) Append(kParts - 1, bytes);
}

void LineSplitter::GiveBackRoom(std::string& line) {
  // 5,000 bytes in room for 12,000 leave 7,000 spare, so the string is shrunk; 8,000 leave 4,000
  // and it stays.
  if (line.capacity() - line.size() > line.size()) line.shrink_to_fit();
}

}  // namespace vemo
