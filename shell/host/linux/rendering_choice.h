// What renders on this machine, found at start before any window: the render
// nodes the system offers, then the graphics driver EGL loads for them.
#pragma once

#include <string>

#include "common/result.h"
#include "shell/host/core/rendering_policy.h"

namespace olvane::host::gtk {

// The driver's name, or why there is none. Without a render node in /dev/dri no
// GPU is within reach, and EGL is not even started: it would load a software
// rasteriser only to name it.
Result<std::string> findRenderer();

// The name EGL gives the driver of its display without a window (Mesa's
// surfaceless platform when it offers it): the driver's own when EGL tells it,
// else EGL's vendor.
Result<std::string> eglRenderer();

// Decides the run's compositing and says so in one line on standard error, with
// what the probe cost.
RenderingPolicy chooseRendering(CompositingChoice choice);

}  // namespace olvane::host::gtk
