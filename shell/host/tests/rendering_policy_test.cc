/*
 * Checks how compositing is decided: by the command line when it says on or off, otherwise by the
 * name of the renderer that a probe finds. The probe is passed in as a function, so the tests
 * supply names and failures without touching a graphics driver and can count how often it is
 * asked.
 */
#include "shell/host/core/rendering_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace olvane::host {
namespace {

TEST(RenderingPolicy, LeftToTheMachineCompositesOnlyWithAHardwareRenderer) {
  struct Case {
    Result<std::string> renderer;
    bool compositing;
    std::string reason;
  };
  // A software renderer is recognised by a known name anywhere in the text and in any case: the
  // zink entry is refused for the LLVMpipe inside it. An empty name and a failed probe both turn
  // compositing off, and the failure's text is repeated in the reason.
  const Case cases[] = {
      // What Mesa's EGL calls its drivers, and OpenGL renderer strings.
      {std::string("swrast"), false, "swrast renders in software"},
      {std::string("kms_swrast"), false, "kms_swrast renders in software"},
      {std::string("llvmpipe (LLVM 15.0.6, 256 bits)"), false,
       "llvmpipe (LLVM 15.0.6, 256 bits) renders in software"},
      {std::string("softpipe"), false, "softpipe renders in software"},
      {std::string("Software Rasterizer"), false, "Software Rasterizer renders in software"},
      {std::string("Google SwiftShader"), false, "Google SwiftShader renders in software"},
      {std::string("D3D12 (Microsoft Basic Render Driver)"), false,
       "D3D12 (Microsoft Basic Render Driver) renders in software"},
      {std::string("zink (LLVMpipe (LLVM 15.0.6, 256 bits))"), false,
       "zink (LLVMpipe (LLVM 15.0.6, 256 bits)) renders in software"},
      {std::string("iris"), true, "iris renders in hardware"},
      {std::string("radeonsi"), true, "radeonsi renders in hardware"},
      {std::string("NVIDIA"), true, "NVIDIA renders in hardware"},
      {std::string("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), true,
       "Mesa Intel(R) UHD Graphics 620 (KBL GT2) renders in hardware"},
      {std::string(""), false, "the renderer has no name"},
      {Failure{"no GPU render node in /dev/dri"}, false,
       "no hardware renderer found (no GPU render node in /dev/dri)"},
      {Failure{"EGL did not start (error 0x3001)"}, false,
       "no hardware renderer found (EGL did not start (error 0x3001))"},
  };
  for (const Case& c : cases) {
    int probes = 0;
    RenderingPolicy policy = decideRendering(CompositingChoice::kAuto, [&] {
      ++probes;
      return c.renderer;
    });
    // One answer has to serve both the decision and its reason, so the probe is not asked twice.
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(policy.compositing, c.compositing) << c.reason;
    EXPECT_EQ(policy.reason, c.reason);
  }
}

TEST(RenderingPolicy, TheCommandLineWinsAndNothingIsProbed) {
  const RendererProbe probe = []() -> Result<std::string> {
    // ADD_FAILURE records the failure without leaving the function, so the probe can still return
    // a value. That value would turn compositing on, which the kOff case below would notice as
    // well.
    ADD_FAILURE() << "probed despite the command line";
    return std::string("iris");
  };
  RenderingPolicy on = decideRendering(CompositingChoice::kOn, probe);
  EXPECT_TRUE(on.compositing);
  // The line joins the decision and the policy's reason, which here names the option that was
  // given instead of a renderer.
  EXPECT_EQ(renderingLine(on), "compositing on: asked with --compositing=on");
  RenderingPolicy off = decideRendering(CompositingChoice::kOff, probe);
  EXPECT_FALSE(off.compositing);
  EXPECT_EQ(renderingLine(off), "compositing off: asked with --compositing=off");
}

}  // namespace
}  // namespace olvane::host
