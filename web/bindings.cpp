// SPDX-License-Identifier: GPL-3.0-or-later
// The module's JavaScript API: renderRun for scripts and tests, and the page's program.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "web/render_run.h"

namespace tavik {
namespace {

using emscripten::val;

val arrayOf(const std::vector<std::string>& texts) {
    val array = val::array();
    for (const std::string& text : texts) array.call<void>("push", text);
    return array;
}

// { samples: Uint8Array (the device's bytes), rate, bits, shown: [...], messages: [...],
//   started }
val renderRunRaw(std::string iniText, std::uint32_t seed, std::uint32_t texts, std::string textFile,
                 std::string programDir, std::string workDir) {
    const RenderedRun run =
        renderRun(RenderRequest{std::move(iniText), seed, texts, std::move(textFile),
                                std::move(programDir), std::move(workDir)});
    val result = val::object();
    result.set("samples", val(emscripten::typed_memory_view(run.samples.size(), run.samples.data()))
                              .call<val>("slice"));
    result.set("rate", run.format.rate);
    result.set("bits", run.format.bits);
    result.set("shown", arrayOf(run.shown));
    result.set("messages", arrayOf(run.messages));
    result.set("started", run.started);
    return result;
}

}  // namespace
}  // namespace tavik

EMSCRIPTEN_BINDINGS(tavik) {
    emscripten::function("renderRunRaw", &tavik::renderRunRaw);
}
