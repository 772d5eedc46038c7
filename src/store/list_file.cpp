/*
 * Splits the file's bytes into entries and rest, and joins them again with CR LF after each entry,
 * whatever line ends were read.
 */
#include "store/list_file.h"

#include <optional>

#include "store/line_reader.h"

namespace vemo {

ListContents DecodeList(std::string_view bytes) {
  ListContents contents;
  LineReader reader(bytes);
  for (std::string& entry : contents.entries) {
    std::optional<std::string> line = reader.Next();
    if (line) entry = std::move(*line);
  }
  // Taken after the thirteen reads, because Rest() starts where the last line read ended.
  contents.rest = std::string(reader.Rest());
  MoveNonEmptyUp(contents.entries);
  return contents;
}

std::string EncodeList(const ListContents& contents) {
  std::string bytes;
  for (const std::string& entry : contents.entries) {
    bytes += entry;
    bytes += "\r\n";
  }
  bytes += contents.rest;
  return bytes;
}

}  // namespace vemo
