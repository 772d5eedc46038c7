#include "platform/input/sequence_table.h"

#include <iterator>

namespace vemo {
namespace {

constexpr KeyEvent X(std::uint8_t scan_code) { return KeyEvent::Extended(scan_code); }
constexpr KeyEvent C(std::uint8_t byte) { return KeyEvent::Char(byte); }
constexpr KeyFamily kEvery = KeyFamily::kEvery;
constexpr KeyFamily kShifted = KeyFamily::kShiftF1IsF11;

// clang-format off
constexpr SequenceRow kRows[] = {
    // The cursor and function keys by final byte: CSI X (xterm's normal
    // mode, kitty's F1 to F4) and SS3 X (application mode, vt100's F1 to F4).
    {"\x1b[A", X(scan::kUp), kEvery},     {"\x1bOA", X(scan::kUp), kEvery},
    {"\x1b[B", X(scan::kDown), kEvery},   {"\x1bOB", X(scan::kDown), kEvery},
    {"\x1b[C", X(scan::kRight), kEvery},  {"\x1bOC", X(scan::kRight), kEvery},
    {"\x1b[D", X(scan::kLeft), kEvery},   {"\x1bOD", X(scan::kLeft), kEvery},
    {"\x1b[H", X(scan::kHome), kEvery},   {"\x1bOH", X(scan::kHome), kEvery},
    {"\x1b[F", X(scan::kEnd), kEvery},    {"\x1bOF", X(scan::kEnd), kEvery},
    {"\x1b[P", X(scan::kF1), kEvery},     {"\x1bOP", X(scan::kF1), kEvery},
    {"\x1b[Q", X(scan::kF2), kEvery},     {"\x1bOQ", X(scan::kF2), kEvery},
    {"\x1b[R", X(scan::kF3), kEvery},     {"\x1bOR", X(scan::kF3), kEvery},
    {"\x1b[S", X(scan::kF4), kEvery},     {"\x1bOS", X(scan::kF4), kEvery},
    {"\x1b[Z", X(scan::kBackTab), kEvery}, {"\x1bOZ", X(scan::kBackTab), kEvery},
    // rxvt: Shift+Up and Shift+Down, and Ctrl with the cursor keys.
    {"\x1b[a", X(scan::kUp), kEvery},     {"\x1b[b", X(scan::kDown), kEvery},
    {"\x1bOa", X(scan::kUp), kEvery},     {"\x1bOb", X(scan::kDown), kEvery},
    {"\x1bOc", X(scan::kRight), kEvery},  {"\x1bOd", X(scan::kLeft), kEvery},
    // The application keypad.
    {"\x1bOp", C('0'), kEvery}, {"\x1bOq", C('1'), kEvery}, {"\x1bOr", C('2'), kEvery},
    {"\x1bOs", C('3'), kEvery}, {"\x1bOt", C('4'), kEvery}, {"\x1bOu", C('5'), kEvery},
    {"\x1bOv", C('6'), kEvery}, {"\x1bOw", C('7'), kEvery}, {"\x1bOx", C('8'), kEvery},
    {"\x1bOy", C('9'), kEvery}, {"\x1bOM", C(13), kEvery},  {"\x1bOj", C('*'), kEvery},
    {"\x1bOk", C('+'), kEvery}, {"\x1bOl", C(','), kEvery}, {"\x1bOm", C('-'), kEvery},
    {"\x1bOn", C('.'), kEvery}, {"\x1bOo", C('/'), kEvery}, {"\x1bOX", C('='), kEvery},
    // CSI n ~, the vt220 forms (rxvt's 7 and 8 for Home and End).
    {"\x1b[1~", X(scan::kHome), kEvery},   {"\x1b[7~", X(scan::kHome), kEvery},
    {"\x1b[2~", X(scan::kInsert), kEvery}, {"\x1b[3~", X(scan::kDelete), kEvery},
    {"\x1b[4~", X(scan::kEnd), kEvery},    {"\x1b[8~", X(scan::kEnd), kEvery},
    {"\x1b[5~", X(scan::kPageUp), kEvery}, {"\x1b[6~", X(scan::kPageDown), kEvery},
    {"\x1b[11~", X(scan::kF1), kEvery},    {"\x1b[12~", X(scan::kF2), kEvery},
    {"\x1b[13~", X(scan::kF3), kEvery},    {"\x1b[14~", X(scan::kF4), kEvery},
    {"\x1b[15~", X(scan::kF5), kEvery},    {"\x1b[17~", X(scan::kF6), kEvery},
    {"\x1b[18~", X(scan::kF7), kEvery},    {"\x1b[19~", X(scan::kF8), kEvery},
    {"\x1b[20~", X(scan::kF9), kEvery},    {"\x1b[21~", X(scan::kF10), kEvery},
    {"\x1b[23~", X(scan::kF11), kEvery},   {"\x1b[24~", X(scan::kF12), kEvery},
    // Shift+F3 to Shift+F10 where Shift+F1 is F11 (the Linux console and
    // rxvt); no terminal sends these for a key of their own.
    {"\x1b[25~", X(scan::kF3), kEvery},    {"\x1b[26~", X(scan::kF4), kEvery},
    {"\x1b[28~", X(scan::kF5), kEvery},    {"\x1b[29~", X(scan::kF6), kEvery},
    {"\x1b[31~", X(scan::kF7), kEvery},    {"\x1b[32~", X(scan::kF8), kEvery},
    {"\x1b[33~", X(scan::kF9), kEvery},    {"\x1b[34~", X(scan::kF10), kEvery},
    // The Linux console's F1 to F5.
    {"\x1b[[A", X(scan::kF1), kEvery}, {"\x1b[[B", X(scan::kF2), kEvery},
    {"\x1b[[C", X(scan::kF3), kEvery}, {"\x1b[[D", X(scan::kF4), kEvery},
    {"\x1b[[E", X(scan::kF5), kEvery},
    // The one clash between families: Shift+F1 and Shift+F2 send what xterm
    // sends for F11 and F12. There they are F1 and F2 (F11 and F12 are then
    // out of reach, and the program has no use for them). ~ plain Shift,
    // ^ Ctrl+Shift, @ Ctrl+Shift+Alt in rxvt. Only these exact bytes: the
    // modified forms stay F11 and F12.
    {"\x1b[23~", X(scan::kF1), kShifted}, {"\x1b[24~", X(scan::kF2), kShifted},
    {"\x1b[23^", X(scan::kF1), kShifted}, {"\x1b[24^", X(scan::kF2), kShifted},
    {"\x1b[23@", X(scan::kF1), kShifted}, {"\x1b[24@", X(scan::kF2), kShifted},
};
// clang-format on

}  // namespace

std::span<const SequenceRow> SequenceRows() { return kRows; }

KeyFamily FamilyOf(std::string_view term) {
  if (term.starts_with("linux") || term.starts_with("rxvt") || term.starts_with("Eterm"))
    return KeyFamily::kShiftF1IsF11;
  return KeyFamily::kEvery;
}

}  // namespace vemo
