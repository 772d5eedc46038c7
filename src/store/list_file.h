// The data file's bytes as the thirteen entries and what follows them, and
// back: the form in which the one-shot commands change the file and in
// which the running program reads another program's change.
//
// The entries are read by the start-up load's rules (empty lines move up);
// the rest (the lines after the thirteenth) is kept as it is and written
// back after the entries.
#pragma once

#include <string>
#include <string_view>

#include "store/entry_listing.h"

namespace vemo {

struct ListContents {
  EntryArray entries{};
  std::string rest;
};

ListContents DecodeList(std::string_view bytes);

// Each entry and CR LF, then the rest.
std::string EncodeList(const ListContents& contents);

}  // namespace vemo
