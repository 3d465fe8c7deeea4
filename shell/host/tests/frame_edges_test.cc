/*
 * Checks which resize edge a pointer position gives, when it gives none, and which cursor name
 * goes with each edge. Positions come from at(), which sets a window of 1360 by 860, so the right
 * and bottom numbers in the table depend on that size.
 */
#include "shell/host/core/frame_edges.h"

#include <gtest/gtest.h>

#include <optional>

namespace olvane::host {
namespace {

FramePoint at(double x, double y) {
  FramePoint point;
  point.width = 1360;
  point.height = 860;
  point.x = x;
  point.y = y;
  return point;
}

TEST(FrameEdges, TheOuterPixelsResizeAndTheCornersResizeBothWays) {
  struct Case {
    double x, y;
    std::optional<Edge> edge;
  };
  // The border is 6 wide: x 5.9 is west and 6 is not, and 1354 = 1360 - 6 is already east. A
  // corner reaches 16 along the border: (15, 2) is north-west, (16, 2) only north.
  const Case cases[] = {
      {680, 430, std::nullopt},   {6, 430, std::nullopt},        {1353, 430, std::nullopt},
      {0, 430, Edge::kWest},      {5.9, 430, Edge::kWest},       {1354, 430, Edge::kEast},
      {1359, 430, Edge::kEast},   {680, 0, Edge::kNorth},        {680, 5, Edge::kNorth},
      {680, 854, Edge::kSouth},   {680, 6, std::nullopt},        {0, 0, Edge::kNorthWest},
      {15, 2, Edge::kNorthWest},  {2, 15, Edge::kNorthWest},     {16, 2, Edge::kNorth},
      {2, 16, Edge::kWest},       {1344, 0, Edge::kNorthEast},   {1359, 15, Edge::kNorthEast},
      {0, 859, Edge::kSouthWest}, {1359, 859, Edge::kSouthEast}, {1350, 855, Edge::kSouthEast},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edgeAt(at(c.x, c.y)), c.edge) << c.x << ", " << c.y;
  }
}

TEST(FrameEdges, NoBorderOnAFullWindowOrOverThePageControls) {
  // This point is the north-west corner in the table above, so the flag alone removes the edge.
  FramePoint corner = at(0, 0);
  corner.fitsScreen = true;
  EXPECT_EQ(edgeAt(corner), std::nullopt);
  FramePoint scrollBar = at(1357, 430);
  scrollBar.overPageControl = true;
  EXPECT_EQ(edgeAt(scrollBar), std::nullopt);
}

TEST(FrameEdges, EachEdgeHasItsCursor) {
  const std::pair<Edge, const char*> cases[] = {
      {Edge::kNorthWest, "nw-resize"}, {Edge::kNorth, "n-resize"},
      {Edge::kNorthEast, "ne-resize"}, {Edge::kWest, "w-resize"},
      {Edge::kEast, "e-resize"},       {Edge::kSouthWest, "sw-resize"},
      {Edge::kSouth, "s-resize"},      {Edge::kSouthEast, "se-resize"},
  };
  for (const auto& [edge, name] : cases) EXPECT_EQ(cursorName(edge), name);
}

}  // namespace
}  // namespace olvane::host
