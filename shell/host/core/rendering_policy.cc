/*
 * Chooses compositing on or off together with the reason that renderingLine prints. An explicit
 * choice returns at once; otherwise the probe's answer is lowered and searched for the names of
 * known software renderers.
 */
#include "rendering_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace olvane::host {

namespace {

// Mesa's (llvmpipe, softpipe, swrast and kms_swrast, the classic "Software
// Rasterizer"), Google's SwiftShader and the one Windows offers under WSL.
constexpr std::array<std::string_view, 6> kSoftwareRenderers = {
    "llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "basic render driver"};

std::string lowered(std::string_view text) {
  std::string lower(text);
  // The lambda takes an unsigned char because tolower is undefined for negative values other than
  // EOF, which a plain char may hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return lower;
}

// Looks for a part of the name, since a renderer may report more than its bare name: "llvmpipe
// (LLVM)" matches "llvmpipe". Table entries must be lower case to be found.
bool rendersInSoftware(std::string_view renderer) {
  std::string name = lowered(renderer);
  return std::any_of(
      kSoftwareRenderers.begin(), kSoftwareRenderers.end(),
      [&](std::string_view software) { return name.find(software) != std::string::npos; });
}

}  // namespace

RenderingPolicy decideRendering(CompositingChoice choice, const RendererProbe& probe) {
  if (choice == CompositingChoice::kOn) return {true, "asked with --compositing=on"};
  if (choice == CompositingChoice::kOff) return {false, "asked with --compositing=off"};
  Result<std::string> renderer = probe();
  if (!renderer) return {false, "no hardware renderer found (" + renderer.error() + ")"};
  // Must come before the software test, which finds no match in an empty name and would let it
  // pass as hardware.
  if (renderer->empty()) return {false, "the renderer has no name"};
  if (rendersInSoftware(*renderer)) return {false, *renderer + " renders in software"};
  return {true, *renderer + " renders in hardware"};
}

std::string renderingLine(const RenderingPolicy& policy) {
  return std::string("compositing ") + (policy.compositing ? "on" : "off") + ": " + policy.reason;
}

}  // namespace olvane::host
