#include "store/list_reading.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "store/known_prefix.h"

namespace vemo {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';
constexpr std::size_t kBuffer = std::size_t{256} * 1024;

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

  void Take(std::string_view piece) {
    unread_ -= std::min(unread_, piece.size());
    if (state_ == State::kRest) return AppendRest(piece);
    const std::size_t ctrl_z = piece.find(kCtrlZ);
    TakeData(piece.substr(0, ctrl_z));
    if (ctrl_z == std::string_view::npos) return;
    // The data ends at the Ctrl-Z; it and every byte after it are the rest's.
    if (state_ != State::kRest) EndData();
    AppendRest(piece.substr(ctrl_z));
  }

  SharedReading Finish() {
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

 private:
  enum class State {
    kLine,          // in line n_
    kAfterCr,       // a line has ended at a CR; one LF after it belongs to it
    kBetweenLines,  // LFs after a line's end, skipped
    kRest,          // the lines are read: everything else is the rest
  };

  std::string& Line() { return contents_.entries[n_]; }

  void TakeData(std::string_view data) {
    while (!data.empty()) {
      switch (state_) {
        case State::kLine: data = TakeLine(data); break;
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

  // The bytes of line n_ up to the CR that ends it; what follows it.
  std::string_view TakeLine(std::string_view data) {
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

  // After a line's own end: the next line, or the rest once there are
  // thirteen; skipped LFs up to the next line still count as the rest's.
  void EndedLine() {
    skipped_lfs_ = 0;
    state_ = n_ == contents_.entries.size() ? State::kRest : State::kBetweenLines;
    if (state_ == State::kRest && keep_rest_) StartPart(kParts - 1);
  }

  // The data ends here, at a Ctrl-Z or the end of the file.
  void EndData() {
    if (!has_cr_) {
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
    if (keep_rest_) contents_.rest.assign(skipped_lfs_, kLf);
    state_ = State::kRest;
  }

  bool LineEndsWithLf() const {
    if (prefix_.active() && part_ == n_) return prefix_.Prefix().ends_with(kLf);
    const std::string& line = contents_.entries[n_];
    return !line.empty() && line.back() == kLf;
  }

  // Part n begins: it is compared with the known texts.
  void StartPart(std::size_t n) {
    part_ = n;
    prefix_.Start();
  }

  // Part n has ended: a known text, or its bytes so far copied out.
  void EndPart(std::size_t n) {
    if (!prefix_.active() || part_ != n) return;
    const std::string_view so_far = prefix_.Prefix();
    same_as_[n] = prefix_.End();
    if (!same_as_[n]) Part(n).assign(so_far);
  }

  // Part n's bytes so far copied out of the known text they begin, which it
  // will not be: with room for the rest of the file, as a line that outgrows
  // its first piece gets.
  void CopyOut(std::size_t n) {
    if (!prefix_.active() || part_ != n) return;
    const std::string_view so_far = prefix_.Prefix();
    prefix_.Stop();
    Hold(n, so_far, 0);
  }

  void Hold(std::size_t n, std::string_view so_far, std::size_t more) {
    if (so_far.empty()) return;
    Part(n).reserve(so_far.size() + more + unread_);
    Part(n).assign(so_far);
  }

  // Split where it lies: the largest of the lines and the rest keeps the
  // room the data was read into, and only the others are copied out of it,
  // so a large line is never held twice.
  void SplitAtLfs() {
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
    for (std::size_t n = 0; n < kParts; ++n)
      if (n != largest) Part(n).assign(parts[n]);
    if (!parts[largest].empty()) {
      const auto from = static_cast<std::size_t>(parts[largest].data() - data.data());
      data.resize(from + parts[largest].size());
      data.erase(0, from);
      GiveBackRoom(data);
      Part(largest) = std::move(data);
    }
    state_ = State::kRest;
  }

  // The thirteen lines, then the rest.
  static constexpr std::size_t kParts = std::tuple_size_v<EntryArray> + 1;
  std::string& Part(std::size_t n) {
    return n < contents_.entries.size() ? contents_.entries[n] : contents_.rest;
  }

  // Growing by doubling would copy a large line and hold both copies, so a
  // line that outgrows its first piece gets room for the rest of the file.
  void Append(std::size_t n, std::string_view bytes) {
    if (bytes.empty()) return;
    if (prefix_.active() && part_ == n) {
      const std::string_view so_far = prefix_.Prefix();
      if (prefix_.Take(bytes)) return;
      Hold(n, so_far, bytes.size());
    }
    std::string& to = Part(n);
    if (!to.empty() && to.capacity() - to.size() < bytes.size())
      to.reserve(to.size() + bytes.size() + unread_);
    to.append(bytes);
  }

  void AppendRest(std::string_view bytes) {
    if (keep_rest_) Append(kParts - 1, bytes);
  }

  // Room kept beyond a line costs no memory until it is written, but it
  // holds address space: more than the line itself goes back.
  static void GiveBackRoom(std::string& line) {
    if (line.capacity() - line.size() > line.size()) line.shrink_to_fit();
  }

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

// Calls take(piece) for each piece of the file, to its end; stops early
// when take returns false.
template <class Take>
FileStamp ReadPieces(FileReader& file, Take&& take) {
  std::vector<char> buffer(std::min(kBuffer, file.size() + 1));
  ContentHash hash;
  for (;;) {
    const std::size_t n = file.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    const std::string_view piece(buffer.data(), n);
    hash.Add(piece);
    if (!take(piece)) break;
  }
  return StampOf(hash);
}

}  // namespace

ListContents ReadLines(FileReader& file, FileStamp& stamp) {
  return ReadLinesBeside(file, {}, stamp).contents;
}

SharedReading ReadLinesBeside(FileReader& file, std::vector<std::string_view> known,
                              FileStamp& stamp) {
  LineSplitter splitter(file.size(), true, std::move(known));
  stamp = ReadPieces(file, [&](std::string_view piece) {
    splitter.Take(piece);
    return true;
  });
  return splitter.Finish();
}

std::string_view TextOf(const SharedReading& reading, const std::vector<std::string_view>& known,
                        std::size_t n) {
  if (const std::optional<std::size_t> same = reading.same_as.at(n)) return known.at(*same);
  return n < reading.contents.entries.size() ? reading.contents.entries[n] : reading.contents.rest;
}

EntryArray ReadEntries(FileReader& file) {
  LineSplitter splitter(file.size(), false);
  ReadPieces(file, [&](std::string_view piece) {
    splitter.Take(piece);
    return true;
  });
  EntryArray entries = std::move(splitter.Finish().contents.entries);
  MoveNonEmptyUp(entries);
  return entries;
}

FileStamp StampOfFile(FileReader& file) {
  return ReadPieces(file, [](std::string_view) { return true; });
}

bool FileHolds(FileReader& file, const BytePieces& pieces, FileStamp& stamp) {
  std::size_t piece = 0;
  std::size_t at = 0;
  bool same = true;
  stamp = ReadPieces(file, [&](std::string_view read) {
    while (same && !read.empty()) {
      if (piece == pieces.size()) {
        same = false;  // the file is longer
        break;
      }
      const std::size_t n = std::min(read.size(), pieces[piece].size() - at);
      same = n == 0 || std::memcmp(read.data(), pieces[piece].data() + at, n) == 0;
      read.remove_prefix(n);
      at += n;
      if (at == pieces[piece].size()) {
        ++piece;
        at = 0;
      }
    }
    return same;
  });
  while (piece < pieces.size() && pieces[piece].size() == at) {
    ++piece;
    at = 0;
  }
  return same && piece == pieces.size();
}

}  // namespace vemo
