// The copy an in-place save makes of the file's old bytes, and what it
// records of the save so that a start after a crash can tell what the file
// holds: the old bytes first, as they were, then a record of the save: a
// hash of every 4 KiB block of the new bytes, and last a fixed footer with
// the lengths of both and the file's device and inode.
//
// A killed save leaves the file, block by block, with new bytes up to where
// the writing stopped and old bytes after it, longer than the new ones until
// the length is cut. From the record a start can tell such a file from one
// that something else wrote since, and from one already whole.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemo {

struct SaveCopyRecord {
  std::string old_bytes;
  std::uint64_t new_size = 0;
  std::string block_hashes;  // 8 bytes a block of the new bytes
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

inline constexpr std::size_t kSaveCopyBlock = 4096;

// What follows the old bytes in the copy, for these new bytes and file; the
// new bytes may come in pieces, whose ends need not fall on a block's.
std::string SaveCopyTrailer(std::uint64_t old_size, const std::vector<std::string_view>& new_pieces,
                            dev_t device, ino_t inode);
std::string SaveCopyTrailer(std::string_view old_bytes, std::string_view new_bytes, dev_t device,
                            ino_t inode);

// The record read back from a whole copy; nothing when it is not one.
std::optional<SaveCopyRecord> ParseSaveCopy(std::string_view copy);

// What the file holds, judged against the save the record tells of.
enum class FileAfterSave {
  kOld,        // the old bytes: the save had not started to write
  kNew,        // the new bytes, maybe with old ones after them
  kCut,        // new bytes up to a point, old ones after: to be put back
  kElsewhere,  // neither: something wrote the file since, or another file
};
FileAfterSave JudgeFile(const SaveCopyRecord& record, std::string_view file);

}  // namespace vemo
