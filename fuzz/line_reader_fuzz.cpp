// The data file's codec, fed any bytes: no crash, no overrun, the lines it
// gives back obey its rules, the non-empty entries move up in order, what
// it encodes decodes to the same entries and rest, the same bytes read a
// piece at a time give the same lines and rest (also read beside known
// texts), and the listing holds no control character.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "store/list_codec.h"
#include "store/list_reading.h"
#include "store/task_store.h"

namespace {

// The bytes in pieces of one size, as a file read a piece at a time.
class PiecesOf final : public vemo::FileReader {
 public:
  PiecesOf(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  std::size_t size() const override { return bytes_.size(); }
  std::size_t Read(char* into, std::size_t room) override {
    const std::size_t n = std::min({room, piece_, bytes_.size() - at_});
    if (n > 0) std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view before_eof = bytes.substr(0, bytes.find('\x1a'));
  const bool crlf_file = before_eof.find('\r') != std::string_view::npos;
  vemo::LineReader reader(bytes);
  std::array<std::string, vemo::TaskStore::kEntries> entries{};
  std::size_t taken = 0;
  for (auto& entry : entries) {
    auto line = reader.Next();
    if (!line) break;
    taken += line->size();
    // A line never holds Ctrl-Z, never more than the data, and in a file
    // with CRs never a CR except right after an LF kept as a character.
    if (line->find('\x1a') != std::string::npos || taken > before_eof.size()) std::abort();
    for (std::size_t i = 0; i < line->size(); ++i)
      if ((*line)[i] == '\r' && (!crlf_file || i == 0 || (*line)[i - 1] != '\n')) std::abort();
    if (!crlf_file && line->find('\n') != std::string::npos) std::abort();
    entry = std::move(*line);
  }
  // Known texts to read beside: the file's own lines and rest, each also a
  // byte shorter, so that some parts are named and some only begin one.
  std::vector<std::string> texts(entries.begin(), entries.end());
  texts.emplace_back(reader.Rest());
  for (std::size_t n = 0, count = texts.size(); n < count; ++n)
    if (!texts[n].empty()) texts.push_back(texts[n].substr(0, texts[n].size() - 1));
  const std::vector<std::string_view> known(texts.begin(), texts.end());
  for (std::size_t piece : {std::size_t{1}, 1 + size % 7, size + 1}) {
    PiecesOf file(bytes, piece);
    vemo::FileStamp stamp;
    const vemo::ListContents pieces = vemo::ReadLines(file, stamp);
    if (pieces.entries != entries || pieces.rest != reader.Rest() || stamp.size != size)
      std::abort();
    PiecesOf again(bytes, piece);
    const vemo::SharedReading beside = vemo::ReadLinesBeside(again, known, stamp);
    for (std::size_t n = 0; n <= entries.size(); ++n) {
      const std::string_view want = n < entries.size() ? entries[n] : reader.Rest();
      const std::string& held =
          n < entries.size() ? beside.contents.entries[n] : beside.contents.rest;
      if (beside.same_as[n] && !held.empty()) std::abort();  // named and held as well
      if (vemo::TextOf(beside, known, n) != want) std::abort();
    }
  }
  std::size_t non_empty = 0;
  for (const auto& e : entries) non_empty += e.empty() ? 0 : 1;
  const auto read = entries;
  vemo::MoveNonEmptyUp(entries);
  // The non-empty entries, in their order, then only empty ones.
  std::size_t from = 0;
  for (std::size_t to = 0; to < entries.size(); ++to) {
    if (to >= non_empty) {
      if (!entries[to].empty()) std::abort();
      continue;
    }
    while (read[from].empty()) ++from;
    if (entries[to] != read[from++]) std::abort();
  }
  const vemo::ListContents contents = vemo::DecodeList(bytes);
  if (contents.entries != entries || vemo::EntriesOfFile(bytes) != entries) std::abort();
  const vemo::ListContents again = vemo::DecodeList(vemo::EncodeList(contents));
  if (again.entries != contents.entries || again.rest != contents.rest) std::abort();
  for (const bool all : {false, true}) {
    for (const char c : vemo::EntryListing(entries, all)) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\n') || byte == 0x7f) std::abort();
    }
  }
  return 0;
}
