// The golden screen files themselves: every code and attribute comes back
// from its text, and a mismatch names the cell with its whole attribute.
#include "support/golden_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/headless_app.h"

namespace vemo {
namespace {

TEST(GoldenScreenFile, EveryCodeAndManyAttributesComeBackFromTheText) {
  CellGrid grid;
  for (int i = 0; i < CellGrid::kCells; ++i)
    grid[i] = Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 37 * 5)};
  std::string error;
  const std::optional<CellGrid> back = ParseScreenFile(ScreenFileText(grid, "all codes"), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, grid);
}

TEST(GoldenScreenFile, ARowOfTheWrongWidthIsRefused) {
  std::string text = ScreenFileText(CellGrid{}, "blank");
  text.replace(text.find(" 3|") + 3, 1, "");  // one cell short
  std::string error;
  EXPECT_FALSE(ParseScreenFile(text, error));
  EXPECT_EQ(error, "row 3 is not 80 cells wide");
}

TEST(GoldenScreenFile, AttributesAreNamedWithBothColoursAndBlink) {
  EXPECT_EQ(DescribeAttribute(0x17), "17 light grey on blue");
  EXPECT_EQ(DescribeAttribute(0x4E), "4E yellow on red");
  EXPECT_EQ(DescribeAttribute(0xF0), "F0 black on light grey, blinking");
}

TEST(GoldenScreenFile, AMismatchNamesTheCellAndItsAttributes) {
  // Rewriting the golden files would write this changed screen as the title.
  if (std::getenv("VEMO_UPDATE_GOLDEN") != nullptr) GTEST_SKIP() << "golden files being rewritten";
  HeadlessApp app;
  app.SetDataFile("\r\n");
  ASSERT_EQ(app.Run(), std::nullopt);
  CellGrid changed = app.grid();
  changed.At(15, 35) = Cell{'v', 0x1F};
  const testing::AssertionResult result = ScreenMatchesGolden("changed", "", changed, "title");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message())
                .find("row 15, column 35: expected 'V' (86) in 70 black on light grey, shown 'v' "
                      "(118) in 1F white on blue"),
            std::string::npos)
      << result.message();
}

}  // namespace
}  // namespace vemo
