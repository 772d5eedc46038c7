/*
 * Runs an open file through one loop, ReadPieces, which hands each buffer to a callback and hashes
 * it first if asked. The line readers feed a LineSplitter and collect its result with Finish once
 * the loop is over. The comparison instead walks the expected pieces, with a position that carries
 * over from one buffer to the next.
 */
#include "store/list_reading.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "store/line_splitter.h"

namespace vemo {
namespace {

constexpr std::size_t kBuffer = std::size_t{256} * 1024;

// Calls take(piece) for each piece of the file, to its end; stops early
// when take returns false. Unhashed, the stamp is an empty file's.
template <class Take>
FileStamp ReadPieces(FileReader& file, Take&& take, bool hashed = true) {
  // The added byte leaves room to read into even for an empty file; a 10-byte file gets 11 bytes,
  // not 256 KiB.
  std::vector<char> buffer(std::min(kBuffer, file.size() + 1));
  ContentHash hash;
  for (;;) {
    const std::size_t n = file.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    const std::string_view piece(buffer.data(), n);
    if (hashed) hash.Add(piece);
    if (!take(piece)) break;
  }
  // After an early stop the hash covers just the bytes read so far, the refused piece included.
  return StampOf(hash);
}

bool Holds(FileReader& file, const BytePieces& pieces, FileStamp& stamp, const PieceCheck& accept,
           bool hashed) {
  std::size_t piece = 0;
  std::size_t at = 0;
  bool same = true;
  stamp = ReadPieces(
      file,
      [&](std::string_view read) {
        while (same && !read.empty()) {
          if (piece == pieces.size()) {
            same = false;  // the file is longer
            break;
          }
          // An empty piece gives n = 0 and is passed without asking accept: with "ab", "" and CR
          // LF, the second turn consumes nothing and moves on.
          const std::size_t n = std::min(read.size(), pieces[piece].size() - at);
          same = n == 0 || (std::memcmp(read.data(), pieces[piece].data() + at, n) == 0 &&
                            (!accept || accept(piece, read.substr(0, n))));
          read.remove_prefix(n);
          at += n;
          if (at == pieces[piece].size()) {
            ++piece;
            at = 0;
          }
        }
        return same;
      },
      hashed);
  // Empty pieces left at the file's end count as matched. A piece matched only in part is longer
  // than at, so the loop stops there and the result is false.
  while (piece < pieces.size() && pieces[piece].size() == at) {
    ++piece;
    at = 0;
  }
  return same && piece == pieces.size();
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
  // The splitter leaves empty lines in place, so they are moved up here.
  MoveNonEmptyUp(entries);
  return entries;
}

FileStamp StampOfFile(FileReader& file) {
  return ReadPieces(file, [](std::string_view) { return true; });
}

bool FileHolds(FileReader& file, const BytePieces& pieces, FileStamp& stamp,
               const PieceCheck& accept) {
  return Holds(file, pieces, stamp, accept, true);
}

bool FileHolds(FileReader& file, const BytePieces& pieces) {
  FileStamp unhashed;
  return Holds(file, pieces, unhashed, {}, false);
}

}  // namespace vemo
