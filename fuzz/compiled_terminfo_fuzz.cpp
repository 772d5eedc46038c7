// The compiled terminfo reader, fed any bytes (a TERMINFO directory can
// hold any file): no crash, no read outside the bytes, and every string it
// gives back lies within them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/compiled_terminfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto entry = vemo::CompiledTerminfo::Parse(bytes);
  if (!entry) return 0;
  for (std::size_t i = 0; i < 500; ++i) {
    if (const auto value = entry->String(i); value && value->size() >= size) std::abort();
    if (entry->Number(i) < -1) std::abort();
  }
  for (const char* name : {"XM", "Ms", "Tc", ""})
    if (const auto value = entry->ExtendedString(name); value && value->size() >= size)
      std::abort();
  return 0;
}
