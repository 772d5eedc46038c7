#include "cli/change_list.h"

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <memory>
#include <optional>

#include "cli/command_line.h"
#include "platform/core/errors.h"
#include "platform/posix/file_paths.h"
#include "platform/posix/files/posix_file_system.h"
#include "platform/posix/report_text.h"
#include "store/list_codec.h"
#include "store/list_reading.h"
#include "store/typed_entry.h"

namespace vemo {
namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

void ReportFileError(const PlatformError& error, const std::string& what,
                     const std::string& data_file) {
  Report(error.detail().empty()
             ? "cannot " + what + " " + data_file + ": error " + std::to_string(error.number()) +
                   ", " + ErrorText(error.number())
             : error.detail());
}

// The characters of text in the locale's character set; nothing when it
// holds bytes that are no character there.
std::optional<std::u32string> CharactersOf(std::string_view text) {
  std::setlocale(LC_ALL, "");
  std::u32string characters;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < text.size();) {
    wchar_t c = 0;
    const std::size_t length = std::mbrtowc(&c, text.data() + i, text.size() - i, &state);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2))
      return std::nullopt;
    if (length == 0) return std::nullopt;  // a NUL cannot be in an argument; never reached
    characters += static_cast<char32_t>(c);
    i += length;
  }
  return characters;
}

// Reads the list, lets change alter it, and writes it back when change
// says so, all under the write guard. A missing file is thirteen empty
// entries when missing_is_empty, else an error.
int ChangeList(const std::string& data_file, bool missing_is_empty,
               const std::function<std::optional<int>(ListContents&)>& change) {
  PosixFileSystem files;
  try {
    const std::unique_ptr<WriteGuard> guard = files.GuardWrites(data_file);
    ListContents contents;
    try {
      // Read and written in pieces: a large list is held once.
      FileStamp stamp;
      contents = ReadLines(*files.OpenFile(data_file), stamp);
      MoveNonEmptyUp(contents.entries);
    } catch (const PlatformError& error) {
      if (error.number() != kFileNotFound || !missing_is_empty) throw;
    }
    if (const std::optional<int> status = change(contents)) return *status;
    try {
      files.ReplaceFile(data_file, EncodedPieces(contents.entries, contents.rest));
    } catch (const PlatformError& error) {
      ReportFileError(error, "write", data_file);
      return kFailed;
    }
  } catch (const PlatformError& error) {
    ReportFileError(error, "read", data_file);
    return kFailed;
  }
  return kDone;
}

}  // namespace

int AddEntry(const std::string& data_file, std::string_view text) {
  const std::optional<std::u32string> characters = CharactersOf(text);
  const TypedEntry entry =
      characters ? EntryOfCharacters(*characters)
                 : TypedEntry{{}, "it is not text in the character set of the locale"};
  if (!entry.problem.empty()) {
    Report({"cannot add ", QuotedArgument(text), ": ", entry.problem});
    std::fputs("Try 'vemo --help'.\n", stderr);
    return kUsage;
  }
  return ChangeList(data_file, true, [&](ListContents& contents) -> std::optional<int> {
    for (std::string& slot : contents.entries) {
      if (!slot.empty()) continue;
      slot = entry.bytes;
      return std::nullopt;
    }
    Report({"the list in ", Where(data_file), " is full (13 entries); ", QuotedArgument(text),
            " was not added"});
    return kFailed;
  });
}

int ClearEntryOfFile(const std::string& data_file, int n) {
  return ChangeList(data_file, false, [&](ListContents& contents) -> std::optional<int> {
    std::string& slot = contents.entries.at(static_cast<std::size_t>(n - 1));
    if (slot.empty()) return kDone;  // nothing to write
    slot.clear();
    return std::nullopt;
  });
}

}  // namespace vemo
