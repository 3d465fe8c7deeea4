/*
 * Sorts a pointer position into one of eight resize directions by comparing it with bands measured
 * inward from each side of the page, and names the cursor for each direction.
 */
#include "frame_edges.h"

namespace olvane::host {

std::optional<Edge> edgeAt(const FramePoint& point) {
  if (point.fitsScreen || point.overPageControl) return std::nullopt;
  const double x = point.x;
  const double y = point.y;
  // The near sides compare with less-than and the far sides with at-least, so both bands are
  // equally wide: at width 800, x from 0 up to 6 is left and x from 794 is right.
  const bool left = x < kResizeBorder;
  const bool right = x >= point.width - kResizeBorder;
  const bool top = y < kResizeBorder;
  const bool bottom = y >= point.height - kResizeBorder;
  const bool nearLeft = x < kResizeCorner;
  const bool nearRight = x >= point.width - kResizeCorner;
  const bool nearTop = y < kResizeCorner;
  const bool nearBottom = y >= point.height - kResizeCorner;
  // Corners are tested before plain edges because a corner point also satisfies an edge test. At x
  // 10, y 3 this gives north-west, not north; at x 10, y 10 no border is touched and nothing
  // matches.
  if ((top && nearLeft) || (left && nearTop)) return Edge::kNorthWest;
  if ((top && nearRight) || (right && nearTop)) return Edge::kNorthEast;
  if ((bottom && nearLeft) || (left && nearBottom)) return Edge::kSouthWest;
  if ((bottom && nearRight) || (right && nearBottom)) return Edge::kSouthEast;
  if (top) return Edge::kNorth;
  if (bottom) return Edge::kSouth;
  if (left) return Edge::kWest;
  if (right) return Edge::kEast;
  return std::nullopt;
}

std::string_view cursorName(Edge edge) {
  switch (edge) {
    case Edge::kNorthWest:
      return "nw-resize";
    case Edge::kNorth:
      return "n-resize";
    case Edge::kNorthEast:
      return "ne-resize";
    case Edge::kWest:
      return "w-resize";
    case Edge::kEast:
      return "e-resize";
    case Edge::kSouthWest:
      return "sw-resize";
    case Edge::kSouth:
      return "s-resize";
    case Edge::kSouthEast:
      return "se-resize";
  }
  return "default";
}

}  // namespace olvane::host
