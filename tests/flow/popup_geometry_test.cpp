/*
 * Checks the popup placement helpers: centring a popup over a parent area using integer halves,
 * parsing a WIDTHxHEIGHT geometry with signed offsets, and formatting an area back into that form.
 */
#include "flow/views/popup_geometry.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(PopupGeometry, CentresOverTheParentButNeverBeforeItsEdge) {
  struct Case {
    int width, height;
    WindowArea parent;
    const char* expected;
  };
  // With parent {50,40,1201,751}, a 560x560 popup sits at 50+641/2=370 and 40+191/2=135. A popup
  // wider and taller than its parent is pinned to the parent's corner instead.
  for (const Case& c : {Case{460, 250, {0, 0, 1200, 750}, "460x250+370+250"},
                        Case{560, 560, {50, 40, 1201, 751}, "560x560+370+135"},
                        Case{460, 250, {300, 100, 400, 200}, "460x250+300+100"},
                        Case{460, 560, {-20, -5, 560, 560}, "460x560+30+-5"}}) {
    EXPECT_EQ(get_centered_popup_geometry(c.width, c.height, c.parent), c.expected);
  }
}

TEST(PopupGeometry, ParsesTheFullFormWithEitherSignAndRefusesTheRest) {
  // A '-' sign counts from the far edge and keeps the value positive, while after '+' the value
  // itself may be negative.
  const auto g = parse_geometry("420x300+-10-20");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 420);
  EXPECT_EQ(g->height, 300);
  EXPECT_EQ(g->x.value, -10);
  EXPECT_FALSE(g->x.from_far_edge);
  EXPECT_EQ(g->y.value, 20);
  EXPECT_TRUE(g->y.from_far_edge);
  for (const char* bad : {"x", "560x560", "0x560+1+1", "560x-5+1+1", "ax5+1+1", "560x560+1+1 ",
                          "560x560+1", "560x560++1+1", "+1+1", ""}) {
    EXPECT_FALSE(parse_geometry(bad)) << bad;
  }
  EXPECT_EQ(format_geometry({-10, 7, 560, 400}), "560x400+-10+7");
  EXPECT_TRUE(parse_geometry(format_geometry({-10, 7, 560, 400})));
}

}  // namespace
}  // namespace ks
