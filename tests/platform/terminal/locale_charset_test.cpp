// The locale's word on UTF-8, read from its name before it is loaded, and
// the loaded locale's own answer.
#include "platform/terminal/locale_charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "support/case_table.h"

namespace vemo {
namespace {

// A null pointer stands for a variable that is not set, and "" for one set to nothing.
struct NameCase {
  const char* what;
  const char* lc_all;
  const char* lc_ctype;
  const char* lang;
  bool utf8;
};

TEST(LocaleName, SaysUtf8InAnySpellingOfTheNameSetlocaleTakes) {
  // The first of LC_ALL, LC_CTYPE and LANG that is not empty decides alone:
  // LC_ALL=en_US.ISO-8859-1 gives false although the other two name UTF-8. Of that name only the
  // codeset counts, between the dot and any "@", and it must match as a whole, so "en_US.utf8x" is
  // refused.
  const NameCase cases[] = {
      {"LANG=C.UTF-8", nullptr, nullptr, "C.UTF-8", true},
      {"lower case, no hyphen", nullptr, nullptr, "en_US.utf8", true},
      {"upper case, no hyphen", nullptr, nullptr, "de_DE.UTF8", true},
      {"with a modifier", nullptr, nullptr, "sr_RS.UTF-8@latin", true},
      {"LC_ALL before the others", "C.UTF-8", "C", "C", true},
      {"LC_ALL says Latin-1", "en_US.ISO-8859-1", "C.UTF-8", "C.UTF-8", false},
      {"LC_CTYPE before LANG", nullptr, "C.UTF-8", "C", true},
      {"LC_CTYPE plain", nullptr, "C", "C.UTF-8", false},
      {"an empty LC_ALL counts as unset", "", nullptr, "C.UTF-8", true},
      {"an empty LC_CTYPE counts as unset", "", "", "en_US.UTF-8", true},
      {"nothing set: the C locale", nullptr, nullptr, nullptr, false},
      {"C", nullptr, nullptr, "C", false},
      {"POSIX", nullptr, nullptr, "POSIX", false},
      {"no codeset: the locale's own default", nullptr, nullptr, "en_US", false},
      {"a modifier but no codeset", nullptr, nullptr, "de_DE@euro", false},
      {"Latin-1", nullptr, nullptr, "en_US.ISO-8859-1", false},
      {"UTF-16 is not UTF-8", nullptr, nullptr, "xx_XX.UTF-16", false},
      {"UTF-8 only in the modifier", nullptr, nullptr, "en_US.ISO-8859-15@utf8", false},
      {"utf8 with more after it", nullptr, nullptr, "en_US.utf8x", false},
      {"a name of its own, no dot", nullptr, nullptr, "utf8", false},
  };
  ForEachCase(cases, [](const NameCase& c) {
    EXPECT_EQ(LocaleNameSaysUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
  });
}

// The C.UTF-8 locale comes with the C library; the plain C one needs none.
TEST(LocaleCharset, IsTheLoadedLocalesAndAgreesWithTheName) {
  // Copied at once, because a later setlocale call may overwrite the string this one returns.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  const char* lc_all = std::getenv("LC_ALL");
  // The value is copied before setenv replaces it; the pointer itself is used afterwards only to
  // tell an unset variable from an empty one.
  const std::string lc_all_before = lc_all ? lc_all : "";
  struct Case {
    const char* name;
    bool utf8;
  };
  // LC_ALL outranks the other variables, so the result does not depend on the environment the
  // tests run in.
  ForEachCase({Case{"C.UTF-8", true}, Case{"C", false}}, [](const Case& c) {
    ASSERT_EQ(setenv("LC_ALL", c.name, 1), 0);
    EXPECT_EQ(TakeLocaleCharset(), c.utf8);
    EXPECT_EQ(LocaleNameSaysUtf8(c.name, nullptr, nullptr), c.utf8);
  });
  // A name that promises UTF-8 and loads nothing leaves the plain C set.
  ASSERT_EQ(setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1), 0);
  // The name alone would say UTF-8, so this holds only if the answer comes from the locale that
  // was really loaded.
  EXPECT_FALSE(TakeLocaleCharset());
  if (lc_all)
    setenv("LC_ALL", lc_all_before.c_str(), 1);
  else
    unsetenv("LC_ALL");
  // Putting the variable back does not change the loaded locale, which would otherwise stay
  // altered for later tests in this process.
  std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
}  // namespace vemo
