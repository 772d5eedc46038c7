/*
 * Finds and decodes compiled terminfo entries. ForEachTerminfoCandidate offers the paths where an
 * entry may lie; Parse then walks a file's bytes once with a Cursor, in the fixed order of the
 * sections, and records where the strings are. The lookups work from those recorded positions and
 * copy a string out only when asked. Every position kept in an entry counts from the start of its
 * own bytes, never from a section.
 */
#include "platform/terminal/compiled_terminfo.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vemo {
namespace {

constexpr int kLegacyMagic = 0432;     // numbers of two bytes
constexpr int kExtendedMagic = 01036;  // numbers of four bytes
constexpr int kAbsent = -1;

// Little-endian fields from the entry's bytes, every read checked.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

  // Sign-extends, so the bytes FF FF read as -1, the mark of an absent value. When too few bytes
  // are left, value keeps what it held, which String relies on.
  bool Short(int& value) {
    if (at_ + 2 > bytes_.size()) return false;
    const auto lo = static_cast<unsigned char>(bytes_[at_]);
    const auto hi = static_cast<unsigned char>(bytes_[at_ + 1]);
    at_ += 2;
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
    return true;
  }
  bool Int(int& value) {
    if (at_ + 4 > bytes_.size()) return false;
    std::uint32_t u = 0;
    // Starts from the highest byte, which comes last in the file.
    for (int i = 3; i >= 0; --i) u = u << 8 | static_cast<unsigned char>(bytes_[at_ + i]);
    at_ += 4;
    value = static_cast<std::int32_t>(u);
    return true;
  }
  bool Skip(std::size_t n) {
    // at_ never passes the size, so this subtraction cannot wrap, whereas adding a large n to at_
    // could.
    if (n > bytes_.size() - at_) return false;
    at_ += n;
    return true;
  }
  bool Take(std::size_t n, std::string_view& out) {
    if (n > bytes_.size() - at_) return false;
    out = bytes_.substr(at_, n);
    at_ += n;
    return true;
  }
  void AlignToEven() {
    // Evenness is judged from the start of the entry, so a Cursor that is to align must begin
    // there.
    if (at_ % 2 != 0 && at_ < bytes_.size()) ++at_;
  }
  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::size_t at() const { return at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

using Span = CompiledTerminfo::Span;

// The NUL-ended string at offset in table, which starts at table_at in the
// entry's bytes; absent when the offset is absent, cancelled or outside it.
Span StringAt(std::string_view table, std::size_t table_at, int offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) return {};
  const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
  if (end == std::string_view::npos) return {};
  // The position is for the whole entry and the size leaves out the NUL: a table at 100, offset 5
  // and a NUL at 9 give position 105, size 4.
  return {static_cast<int>(table_at) + offset, static_cast<int>(end) - offset};
}

bool ReadCounts(Cursor& in, int count, std::vector<int>& out) {
  if (count < 0) return false;
  out.resize(static_cast<std::size_t>(count));
  for (int& value : out)
    if (!in.Short(value)) return false;
  return true;
}

// Where part, a view into whole, starts in it.
std::size_t OffsetIn(std::string_view whole, std::string_view part) {
  return static_cast<std::size_t>(part.data() - whole.data());
}

// The user-defined capabilities' strings, name and value, when the file
// has them, from where in has come to; none when it has none or they do
// not hold together.
std::vector<std::pair<Span, Span>> ExtendedStrings(Cursor& in, std::string_view bytes, bool wide) {
  // Counts, their booleans and numbers, the offsets of the string values,
  // then of every name; the names follow the values in the table.
  in.AlignToEven();
  int ext_bools = 0, ext_nums = 0, ext_strs = 0, ext_items = 0, ext_size = 0;
  // Being at the end here is normal, as many entries have no such section. ext_items is read only
  // to get past its field.
  if (in.AtEnd() || !in.Short(ext_bools) || !in.Short(ext_nums) || !in.Short(ext_strs) ||
      !in.Short(ext_items) || !in.Short(ext_size))
    return {};
  if (ext_bools < 0 || ext_nums < 0 || ext_strs < 0 || ext_size < 0) return {};
  if (!in.Skip(static_cast<std::size_t>(ext_bools))) return {};
  in.AlignToEven();
  if (!in.Skip(static_cast<std::size_t>(ext_nums) * (wide ? 4 : 2))) return {};
  std::vector<int> value_offsets, name_offsets;
  std::string_view ext_table;
  // The names come in the order booleans, numbers, strings, so one offset is read for each of the
  // three kinds.
  if (!ReadCounts(in, ext_strs, value_offsets) ||
      !ReadCounts(in, ext_bools + ext_nums + ext_strs, name_offsets) ||
      !in.Take(static_cast<std::size_t>(ext_size), ext_table))
    return {};
  std::size_t names_at = 0;
  // Name offsets count from just after the last value's NUL. Values "abc" at 0 and "de" at 4 end
  // at 4 and 7, so the names start at 7. Absent values have size -1 and do not count.
  for (const int offset : value_offsets)
    if (const Span value = StringAt(ext_table, 0, offset); value.size >= 0)
      names_at = std::max(names_at, static_cast<std::size_t>(offset + value.size) + 1);
  if (names_at > ext_table.size()) return {};
  const std::string_view name_table = ext_table.substr(names_at);
  std::vector<std::pair<Span, Span>> strings;
  strings.reserve(value_offsets.size());
  for (std::size_t i = 0; i < value_offsets.size(); ++i) {
    const Span value = StringAt(ext_table, OffsetIn(bytes, ext_table), value_offsets[i]);
    // Skips the names of the booleans and numbers: with 2 and 3 of them, the first string's name
    // is entry 5.
    const Span name = StringAt(name_table, OffsetIn(bytes, name_table),
                               name_offsets[static_cast<std::size_t>(ext_bools + ext_nums) + i]);
    // An absent or cancelled value drops out here, so a lookup by its name finds nothing.
    if (value.size >= 0 && name.size >= 0) strings.emplace_back(name, value);
  }
  return strings;
}

}  // namespace

std::optional<CompiledTerminfo> CompiledTerminfo::Parse(std::string entry_bytes) {
  CompiledTerminfo entry;
  entry.bytes_ = std::move(entry_bytes);
  // This view, and the Cursor on it, point into entry.bytes_, so the bytes must not change from
  // here on. Only offsets are stored in the entry, which therefore stay right when it is moved or
  // copied.
  const std::string_view bytes(entry.bytes_);
  Cursor in(bytes);
  int magic = 0, names = 0, bools = 0, nums = 0, strs = 0, table_size = 0;
  if (!in.Short(magic) || !in.Short(names) || !in.Short(bools) || !in.Short(nums) ||
      !in.Short(strs) || !in.Short(table_size))
    return std::nullopt;
  if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
  if (names < 0 || bools < 0 || nums < 0 || strs < 0 || table_size < 0) return std::nullopt;
  const bool wide = magic == kExtendedMagic;
  if (!in.Skip(static_cast<std::size_t>(names)) || !in.Skip(static_cast<std::size_t>(bools)))
    return std::nullopt;
  // Numbers start at an even position. The header takes 12 bytes, so 20 bytes of names and 21
  // booleans end at 53 and one padding byte follows.
  in.AlignToEven();
  entry.numbers_.resize(static_cast<std::size_t>(nums));
  for (int& value : entry.numbers_)
    if (!(wide ? in.Int(value) : in.Short(value))) return std::nullopt;
  entry.offsets_at_ = in.at();
  entry.string_count_ = static_cast<std::size_t>(strs);
  std::string_view table;
  // The offsets are only stepped over, but this proves that they all lie within the bytes, as
  // String needs later.
  if (!in.Skip(entry.string_count_ * 2) || !in.Take(static_cast<std::size_t>(table_size), table))
    return std::nullopt;
  entry.table_at_ = OffsetIn(bytes, table);
  entry.table_size_ = table.size();

  // A damaged extended section gives an empty list and does not reject the entry, whose standard
  // part has been read by now.
  entry.extended_strings_ = ExtendedStrings(in, bytes, wide);
  return entry;
}

std::optional<std::string> CompiledTerminfo::Text(Span span) const {
  if (span.size < 0) return std::nullopt;
  return bytes_.substr(static_cast<std::size_t>(span.at), static_cast<std::size_t>(span.size));
}

int CompiledTerminfo::Number(std::size_t index) const {
  // Any negative number counts as absent, so callers have just -1 to test for.
  return index < numbers_.size() && numbers_[index] >= 0 ? numbers_[index] : kAbsent;
}

std::optional<std::string> CompiledTerminfo::String(std::size_t index) const {
  if (index >= string_count_) return std::nullopt;
  const std::string_view bytes(bytes_);
  // Each offset takes two bytes, also in entries with four-byte numbers: with offsets_at_ 100,
  // index 10 is read from 120.
  Cursor in(bytes.substr(offsets_at_ + 2 * index, 2));
  int offset = kAbsent;
  in.Short(offset);
  return Text(StringAt(bytes.substr(table_at_, table_size_), table_at_, offset));
}

std::optional<std::string> CompiledTerminfo::ExtendedString(std::string_view name) const {
  for (const auto& [n, value] : extended_strings_)
    if (std::string_view(bytes_).substr(static_cast<std::size_t>(n.at),
                                        static_cast<std::size_t>(n.size)) == name)
      return Text(value);
  return std::nullopt;
}

std::vector<std::string> TerminfoCandidates(const std::string& term, const char* terminfo,
                                            const char* home, const char* terminfo_dirs) {
  std::vector<std::string> files;
  ForEachTerminfoCandidate(term, terminfo, home, terminfo_dirs, [&files](const std::string& path) {
    files.push_back(path);
    // Returning false keeps the walk going, so the list gets every candidate.
    return false;
  });
  return files;
}

bool ForEachTerminfoCandidate(const std::string& term, const char* terminfo, const char* home,
                              const char* terminfo_dirs,
                              const std::function<bool(const std::string& path)>& visit) {
  if (term.empty() || term.size() > 255 || term.find('/') != std::string::npos || term[0] == '.')
    return false;
  static constexpr char kHex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  // For "xterm" the letter is x, code 0x78, so both /etc/terminfo/x/xterm and
  // /etc/terminfo/78/xterm are tried.
  const char hex[3] = {kHex[first >> 4], kHex[first & 0xF], '\0'};
  std::string path;
  // Under the name's first letter, then under its code, in dir + suffix.
  const auto in = [&](std::string_view dir, std::string_view suffix = {}) {
    for (const std::string_view letters :
         {std::string_view(term).substr(0, 1), std::string_view(hex)}) {
      path.assign(dir).append(suffix).append("/").append(letters).append("/").append(term);
      if (visit(path)) return true;
    }
    return false;
  };
  const auto system = [&] {
    for (const std::string_view dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
      if (in(dir)) return true;
    return false;
  };
  if (terminfo != nullptr && *terminfo != '\0' && in(terminfo)) return true;
  if (home != nullptr && *home != '\0' && in(home, "/.terminfo")) return true;
  if (terminfo_dirs != nullptr && *terminfo_dirs != '\0') {
    const std::string_view list(terminfo_dirs);
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      const std::string_view dir = list.substr(start, end - start);
      // An empty element can come from a colon at either end or two in a row: "/a:" tries /a, then
      // the system directories. Those are tried again after the loop if nothing was accepted.
      if (dir.empty() ? system() : in(dir)) return true;
      if (end >= list.size()) break;
      start = end + 1;
    }
  }
  return system();
}

}  // namespace vemo
