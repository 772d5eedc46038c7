// The list file read a piece at a time (FileSystem::OpenFile), so that it is
// never held whole beside what is made of it: split into its lines by
// LineReader's rules as the pieces come, only hashed, or compared with the
// pieces a save wrote. Each reads the file to its end and stamps it
// (content_hash.h) on the way.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/file_system.h"
#include "store/content_hash.h"
#include "store/list_codec.h"

namespace vemo {

// The first thirteen lines as they stand in the file (the empty ones not
// yet moved up) and the rest, as LineReader gives them from the same bytes.
// Each line's bytes are copied once, from a small buffer into the line: a
// line longer than the buffer gets room for what is left of the file at
// once, never a second copy of itself, and gives the room it did not use
// back when that is more than it holds.
ListContents ReadLines(FileReader& file, FileStamp& stamp);

// The same lines and rest read beside texts already held: a line or the
// rest that is one of the known texts is not held a second time. It is
// left empty in contents, and same_as gives the known text's index (the
// thirteen lines, then the rest); the others are as ReadLines gives them.
struct SharedReading {
  ListContents contents;
  std::array<std::optional<std::size_t>, std::tuple_size_v<EntryArray> + 1> same_as{};
};
SharedReading ReadLinesBeside(FileReader& file, std::vector<std::string_view> known,
                              FileStamp& stamp);
// Part n's text (a line, or the rest for n = 13): the known text it was
// named as, else the one read.
std::string_view TextOf(const SharedReading& reading, const std::vector<std::string_view>& known,
                        std::size_t n);

// The entries alone, as the program would show them (moved up): the rest is
// read past, never held.
EntryArray ReadEntries(FileReader& file);

FileStamp StampOfFile(FileReader& file);

// Whether the file holds exactly these pieces, one after another, and
// nothing more. The stamp is the file's when it does; reading stops at the
// first byte that differs. Each run of bytes found to match is also shown
// to accept, with the index of the piece it belongs to, while it is still
// in the processor's cache; a false answer stops the reading as a byte
// that differs does.
using PieceCheck = std::function<bool(std::size_t piece, std::string_view bytes)>;
bool FileHolds(FileReader& file, const BytePieces& pieces, FileStamp& stamp,
               const PieceCheck& accept = {});
// The same when the stamp is known already: the bytes are only compared.
bool FileHolds(FileReader& file, const BytePieces& pieces);

}  // namespace vemo
