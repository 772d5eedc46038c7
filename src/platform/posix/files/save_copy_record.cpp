/*
 * Writes and reads back the record that follows the old bytes in a save's copy, and judges a file
 * against it. SaveCopyTrailer hashes the new bytes block by block and ends with a footer of fixed
 * size, so ParseSaveCopy can work backwards from the copy's end. JudgeFile then needs only the
 * hashes for the new bytes but compares old bytes directly. It does not look at the recorded
 * device and inode.
 */
#include "platform/posix/files/save_copy_record.h"

#include <algorithm>

namespace vemo {
namespace {

constexpr std::string_view kMagic = "VEMOCOPY";
// The magic's 8 bytes, then four numbers of 8 bytes each: 40 in all.
constexpr std::size_t kFooterSize = 8 + 4 * 8;

constexpr std::uint64_t kHashStart = 14695981039346656037ull;  // FNV-1a

// Passing an earlier result as hash continues it, as if both runs of bytes were one.
std::uint64_t Hash(std::string_view bytes, std::uint64_t hash = kHashStart) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Lowest byte first whatever the machine's order: 0x0102 becomes 02 01 and six zero bytes. Get
// reverses this.
void Put(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint64_t Get(std::string_view in, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  return value;
}

std::size_t Blocks(std::uint64_t size) {
  // Rounds up: 0 bytes take 0 blocks, 4096 take 1 and 4097 take 2.
  return static_cast<std::size_t>((size + kSaveCopyBlock - 1) / kSaveCopyBlock);
}

// One block of the file, from start: the new bytes it should hold up to the
// new length match their hash, and the old bytes after them are the old
// file's.
bool BlockIsNew(const SaveCopyRecord& record, std::string_view file, std::size_t start,
                std::size_t end) {
  // Blocks past the new length have no hash; without this, Get would read beyond block_hashes.
  if (start >= record.new_size) return false;
  const std::size_t new_end = std::min(end, static_cast<std::size_t>(record.new_size));
  if (Hash(file.substr(start, new_end - start)) !=
      Get(record.block_hashes, start / kSaveCopyBlock * 8))
    return false;
  // With 5000 new bytes over 9000 old ones, the block at 4096 is checked by hash up to 5000 and
  // against the old bytes from there to 8192.
  return new_end == end || (end <= record.old_bytes.size() &&
                            file.substr(new_end, end - new_end) ==
                                std::string_view(record.old_bytes).substr(new_end, end - new_end));
}

bool BlockIsOld(const SaveCopyRecord& record, std::string_view file, std::size_t start,
                std::size_t end) {
  return end <= record.old_bytes.size() &&
         file.substr(start, end - start) ==
             std::string_view(record.old_bytes).substr(start, end - start);
}

}  // namespace

std::string SaveCopyTrailer(std::uint64_t old_size, const std::vector<std::string_view>& new_pieces,
                            dev_t device, ino_t inode) {
  std::uint64_t new_size = 0;
  for (const std::string_view piece : new_pieces) new_size += piece.size();
  std::string out;
  out.reserve(Blocks(new_size) * 8 + kFooterSize);
  // A block's hash runs on over the end of a piece into the next one.
  std::uint64_t hash = kHashStart;
  std::size_t in_block = 0;
  for (std::string_view piece : new_pieces) {
    while (!piece.empty()) {
      // Pieces of 3000 and 2000 bytes give one hash over 3000 + 1096 bytes and a second over the
      // remaining 904.
      const std::size_t n = std::min(piece.size(), kSaveCopyBlock - in_block);
      hash = Hash(piece.substr(0, n), hash);
      piece.remove_prefix(n);
      in_block += n;
      if (in_block == kSaveCopyBlock) {
        Put(out, hash);
        hash = kHashStart;
        in_block = 0;
      }
    }
  }
  // A last block that is not full gets its hash here; empty new bytes get none.
  if (in_block != 0) Put(out, hash);
  out += kMagic;
  Put(out, old_size);
  Put(out, new_size);
  Put(out, static_cast<std::uint64_t>(device));
  Put(out, static_cast<std::uint64_t>(inode));
  return out;
}

std::string SaveCopyTrailer(std::string_view old_bytes, std::string_view new_bytes, dev_t device,
                            ino_t inode) {
  return SaveCopyTrailer(old_bytes.size(), {new_bytes}, device, inode);
}

std::optional<SaveCopyRecord> ParseSaveCopy(std::string_view copy) {
  if (copy.size() < kFooterSize) return std::nullopt;
  const std::size_t footer = copy.size() - kFooterSize;
  if (copy.substr(footer, kMagic.size()) != kMagic) return std::nullopt;
  SaveCopyRecord record;
  const std::uint64_t old_size = Get(copy, footer + 8);
  record.new_size = Get(copy, footer + 16);
  record.device = Get(copy, footer + 24);
  record.inode = Get(copy, footer + 32);
  // The first test must come first: a larger old_size would make the subtraction wrap around. What
  // lies between the old bytes and the footer must be exactly one hash a block.
  if (old_size > footer || (footer - old_size) / 8 != Blocks(record.new_size) ||
      (footer - old_size) % 8 != 0)
    return std::nullopt;
  record.old_bytes = std::string(copy.substr(0, static_cast<std::size_t>(old_size)));
  record.block_hashes =
      std::string(copy.substr(static_cast<std::size_t>(old_size), footer - old_size));
  return record;
}

FileAfterSave JudgeFile(const SaveCopyRecord& record, std::string_view file) {
  if (file == record.old_bytes) return FileAfterSave::kOld;
  const std::size_t old_size = record.old_bytes.size();
  const std::size_t new_size = static_cast<std::size_t>(record.new_size);
  // A save in place leaves a length between the old and the new one, so a length outside that
  // range is not its work.
  if (file.size() < std::min(old_size, new_size) || file.size() > std::max(old_size, new_size))
    return FileAfterSave::kElsewhere;
  // A file still too short is not whole even if its blocks match: 8192 bytes of a new 9000 are
  // kCut.
  bool all_new = file.size() >= new_size;
  for (std::size_t start = 0; start < file.size(); start += kSaveCopyBlock) {
    const std::size_t end = std::min(start + kSaveCopyBlock, file.size());
    if (BlockIsNew(record, file, start, end)) continue;
    if (!BlockIsOld(record, file, start, end)) return FileAfterSave::kElsewhere;
    // Old blocks wholly past the new length are only a tail not yet cut off, so the file still
    // counts as kNew.
    if (start < new_size) all_new = false;
  }
  return all_new ? FileAfterSave::kNew : FileAfterSave::kCut;
}

}  // namespace vemo
