// Table tests: ForEachCase runs a test's body once for each row of its
// table, with the row's number and label on every failure the body reports,
// so that the body's expectations need not each repeat the label. The label
// is the row's `name` or `what` where it has one; a body may add its own
// with SCOPED_TRACE. An ASSERT_ in the body ends only its own row, and a
// return goes on to the next row.
//
//   const Case cases[] = {{"ASCII", "A", 1}, {"a stray continuation byte", "\x80", 0}};
//   ForEachCase(cases, [](const Case& c) { EXPECT_EQ(DecodeUtf8(c.bytes).length, c.length); });
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <utility>

namespace vemo {

template <typename Cases, typename Body>
void ForEachCase(const Cases& cases, Body&& body) {
  std::size_t row = 0;
  for (const auto& c : cases) {
    ::testing::Message label;
    label << "row " << ++row;
    if constexpr (requires { c.name; })
      label << ": " << c.name;
    else if constexpr (requires { c.what; })
      label << ": " << c.what;
    const ::testing::ScopedTrace trace(__FILE__, __LINE__, label);
    body(c);
  }
}

// A table written in place: ForEachCase({Case{...}, Case{...}}, body).
template <typename Case, typename Body>
void ForEachCase(std::initializer_list<Case> cases, Body&& body) {
  ForEachCase<std::initializer_list<Case>>(cases, std::forward<Body>(body));
}

}  // namespace vemo
