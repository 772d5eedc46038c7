/*
 * Picks out the table rows that belong to one terminal family; a terminal of no special family
 * gets an empty list.
 */
#include "platform/input/terminal_keys.h"

#include <string>

#include "platform/input/sequence_table.h"

namespace vemo {

KeySequences TerminalFamilyKeys(std::string_view term) {
  KeySequences sequences;
  const KeyFamily family = FamilyOf(term);
  if (family == KeyFamily::kEvery) return sequences;
  for (const SequenceRow& row : SequenceRows())
    if (row.family == family) sequences.emplace_back(std::string(row.bytes()), row.key);
  return sequences;
}

}  // namespace vemo
