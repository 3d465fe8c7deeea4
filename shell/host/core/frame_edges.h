// The window has no system border: the outer pixels of the page resize it. Which
// edge a point is on, and the cursor that says so.
#pragma once

#include <optional>
#include <string_view>

namespace olvane::host {

enum class Edge { kNorthWest, kNorth, kNorthEast, kWest, kEast, kSouthWest, kSouth, kSouthEast };

inline constexpr int kResizeBorder = 6;   // px along each edge that resize the window
inline constexpr int kResizeCorner = 16;  // px from a corner that resize both ways

struct FramePoint {
  int width = 0;  // the page's size
  int height = 0;
  double x = 0;  // the pointer, from the page's top left corner
  double y = 0;
  // A maximized or full-screen window has no border to resize from.
  bool fitsScreen = false;
  // The page's own control under the pointer (a scroll bar) wins over the border.
  bool overPageControl = false;
};

// The edge the point resizes, or nothing when it is inside the page.
std::optional<Edge> edgeAt(const FramePoint& point);

// The cursor theme's name for the edge ("nw-resize", ...).
std::string_view cursorName(Edge edge);

}  // namespace olvane::host
