// Whether WebKit composites the page with accelerated layers. With a hardware
// renderer, compositing is what keeps the card's animations cheap: the GPU moves
// layers the page painted once. With a software renderer, the composited window
// is recomposed whole by the processor on every frame, so WebKit repainting only
// what moved costs less. Decided once at start from what renders on the machine,
// unless the command line says.
#pragma once

#include <functional>
#include <string>

#include "common/result.h"

namespace olvane::host {

// --compositing=auto|on|off
enum class CompositingChoice { kAuto, kOn, kOff };

struct RenderingPolicy {
  bool compositing = false;
  std::string reason;  // the start-up line's explanation
};

// The name of what renders on this machine (a graphics driver, an OpenGL
// renderer or vendor), or why none was found.
using RendererProbe = std::function<Result<std::string>()>;

// The probe runs only when the choice is left to the machine. Compositing is on
// only for a renderer known and not a software rasteriser.
RenderingPolicy decideRendering(CompositingChoice choice, const RendererProbe& probe);

// The start-up line: "compositing on: ..." or "compositing off: ...".
std::string renderingLine(const RenderingPolicy& policy);

}  // namespace olvane::host
