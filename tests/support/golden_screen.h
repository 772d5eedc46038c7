// Whole-screen checks against golden files: EXPECT_SCREEN_EQ(grid, "help")
// compares every cell of the grid with tests/support/golden/help.screen and,
// on a mismatch, names each differing cell with its character and its full
// attribute (both colours, blink) as expected and as shown.
//
// A golden file is plain UTF-8 text a reviewer can read: the 25 rows of
// glyphs as the screen shows them, then the same 25 rows with one letter
// per cell naming its attribute, then the key of those letters ("B 70 black
// on light grey"). Codes 0 and 255, which show as blanks, are written as
// U+2400 and U+2423 so that no two codes look alike.
//
// To create or rewrite the files, run the tests with VEMO_UPDATE_GOLDEN=1:
// each EXPECT_SCREEN_EQ then writes what it was given and passes. Look at
// every rewritten file (git diff) before committing it: the file is the
// test, and a wrong screen written as golden passes from then on.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/cell_grid.h"

namespace vemo {

// The golden file's text for a grid, and the grid back from such a text
// (nothing, with the reason in `error`, when the text is not one).
std::string ScreenFileText(const CellGrid& grid, std::string_view title);
std::optional<CellGrid> ParseScreenFile(std::string_view text, std::string& error);

// "70 black on light grey", "F0 black on light grey, blinking".
std::string DescribeAttribute(std::uint8_t attr);

testing::AssertionResult ScreenMatchesGolden(const char* grid_expression,
                                             const char* name_expression, const CellGrid& grid,
                                             std::string_view name);

}  // namespace vemo

#define EXPECT_SCREEN_EQ(grid, name) EXPECT_PRED_FORMAT2(::vemo::ScreenMatchesGolden, grid, name)
