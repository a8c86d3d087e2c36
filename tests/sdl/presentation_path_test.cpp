/*
 * Runs tables of strings through the two functions behind the choice of presentation path: one
 * tells from a renderer string whether drawing is done on the processor, the other turns a
 * setting's value into a path or into none.
 */
#include "platform/sdl/presentation_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(PresentationPath, ProcessorRasterisersAreKnownByTheirRendererString) {
    struct Case {
        std::string renderer;
        bool on_processor;
    };
    // LLVM in the string does not decide it, as a graphics card's may name it too; an empty string
    // counts as not on the processor.
    const std::vector<Case> cases{
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Mesa Example Graphics 620 (GT2)", false},
        {"Example GPU 6600 (gen23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Example Adapter 1060 6GB/PCIe/SSE2", false},
        {"virgl", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdl::processor_gl_renderer(c.renderer), c.on_processor) << c.renderer;
    }
}

TEST(PresentationPath, TheVariableFixesThePathOnlyWithAKnownWord) {
    struct Case {
        const char* value;
        std::optional<sdl::PresentationPath> path;
    };
    // A null pointer stands for an unset variable. The match is exact, so a capital letter is
    // enough to give no path.
    const std::vector<Case> cases{
        {nullptr, std::nullopt},
        {"renderer", sdl::PresentationPath::RENDERER},
        {"surface", sdl::PresentationPath::SURFACE},
        {"", std::nullopt},
        {"Surface", std::nullopt},
        {"opengl", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdl::requested_path(c.value), c.path) << (c.value ? c.value : "unset");
    }
}

} // namespace
