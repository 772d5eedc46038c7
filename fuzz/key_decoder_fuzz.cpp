// The key decoder fed any bytes, whole or in two pieces: no crash, nothing
// left pending once the escape delay has run out, the same keys however the
// bytes were split, and no extended key unless an Escape byte was sent.
// Once with the fixed rows alone, once with a terminal's rows merged in
// (a family's, and strings over fixed rows and over each other's prefixes).
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/input/key_decoder.h"
#include "platform/input/terminal_keys.h"

namespace {

const vemo::KeyDecoder& WithTerminalRows() {
  static const vemo::KeyDecoder decoder = [] {
    vemo::KeyDecoder d;
    d.AddSequences(vemo::TerminalFamilyKeys("linux"));
    d.AddSequence("\x1bOt", vemo::key::kF4);
    d.AddSequence("\x1b[2", vemo::key::kF3);
    d.AddSequence("\x1b[2;9z", vemo::key::kF2);
    return d;
  }();
  return decoder;
}

std::vector<vemo::KeyEvent> Decode(const vemo::KeyDecoder& prototype, std::string_view bytes,
                                   std::size_t split) {
  vemo::KeyDecoder decoder = prototype;
  std::vector<vemo::KeyEvent> keys;
  decoder.Feed(bytes.substr(0, split), 0, keys);
  decoder.Feed(bytes.substr(split), 0, keys);
  decoder.Expire(1000, keys);
  if (decoder.pending()) std::abort();
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the rest is split.
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  static const vemo::KeyDecoder plain;
  for (const vemo::KeyDecoder* prototype : {&plain, &WithTerminalRows()}) {
    const auto whole = Decode(*prototype, bytes, bytes.size());
    if (Decode(*prototype, bytes, split) != whole) std::abort();
    if (bytes.find('\x1b') == std::string_view::npos)
      for (const auto& key : whole)
        if (key.extended()) std::abort();
  }
  return 0;
}
