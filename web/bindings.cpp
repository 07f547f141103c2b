// SPDX-License-Identifier: GPL-3.0-or-later
// The module's JavaScript API: renderRun for scripts and tests, and the page's program.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "web/render_run.h"
#include "web/web_program.h"

namespace tavik {
namespace {

using emscripten::val;

// Carries calls and data between JavaScript and the C++ program. renderRunRaw makes one whole run
// and returns it as a plain object. makePage instead builds a lasting PageProgram, whose sound
// goes out through the WorkletPort that portOf wraps around the page's audio object. Bytes cross
// as views into the module's memory, so one side has to copy them before that memory changes.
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
    // The typed view only points into the module's memory, where run.samples lives. slice makes a
    // copy that JavaScript owns; without it the array would refer to freed bytes once run is
    // destroyed on return.
    result.set("samples", val(emscripten::typed_memory_view(run.samples.size(), run.samples.data()))
                              .call<val>("slice"));
    result.set("rate", run.format.rate);
    result.set("bits", run.format.bits);
    result.set("shown", arrayOf(run.shown));
    result.set("messages", arrayOf(run.messages));
    result.set("started", run.started);
    return result;
}

// The page's audio object: open(rate, bits) -> bool, post(id, Uint8Array) (copied at once),
// flush(), fade(frames), close(), now() -> milliseconds.
WorkletPort portOf(val audio) {
    // Each closure holds its own copy of the val handle, which keeps the page's audio object alive
    // for as long as the port or a copy of it exists.
    WorkletPort port;
    port.open = [audio](const AudioFormat& format) {
        return audio.call<bool>("open", format.rate, format.bits);
    };
    port.post = [audio](std::uint32_t id, const std::uint8_t* bytes, std::uint32_t length) {
        // Here the view is passed without a slice, so it holds good only during the call. The
        // page's post has to copy the bytes before it returns, because the buffer may be refilled
        // and growing memory detaches views made earlier.
        audio.call<void>("post", id, val(emscripten::typed_memory_view(length, bytes)));
    };
    port.flush = [audio] { audio.call<void>("flush"); };
    port.fade = [audio](std::uint32_t frames) { audio.call<void>("fade", frames); };
    port.close = [audio] { audio.call<void>("close"); };
    // Fetched as a double, since milliseconds counted from a distant origin would overflow 32
    // bits; WebAudioOutput::tickCount does the wrapping.
    port.now = [audio] { return audio.call<double>("now"); };
    return port;
}

std::unique_ptr<PageProgram> makePage(val audio, std::string programDir, std::string configFile,
                                      std::string historyFile, std::uint32_t seed) {
    // The returned pointer hands ownership to the JavaScript object. The C++ side is destroyed
    // when the page calls delete() on it, not when the script merely drops its reference.
    return std::make_unique<PageProgram>(
        portOf(std::move(audio)),
        PagePaths{std::move(programDir), std::move(configFile), std::move(historyFile)}, seed);
}

}  // namespace
}  // namespace tavik

// This block runs while the module initialises, so the names exist once it is ready. The strings
// are what scripts call: renaming a C++ method leaves the page working as long as its string stays
// the same.
EMSCRIPTEN_BINDINGS(tavik) {
    using tavik::PageProgram;
    emscripten::function("renderRunRaw", &tavik::renderRunRaw);
    // With makePage as constructor, new PageProgram in JavaScript takes the audio object, three
    // paths and the seed, in makePage's order.
    emscripten::class_<PageProgram>("PageProgram")
        .constructor(&tavik::makePage)
        .function("startStop", &PageProgram::startStop)
        .function("next", &PageProgram::next)
        .function("stop", &PageProgram::stop)
        .function("bufferPlayed", &PageProgram::bufferPlayed)
        .function("audioFailed", &PageProgram::audioFailed)
        .function("typed", &PageProgram::typed)
        .function("erase", &PageProgram::erase)
        .function("checkCopy", &PageProgram::checkCopy)
        .function("tick", &PageProgram::tick)
        .function("selfScore", &PageProgram::selfScore)
        .function("skipCopy", &PageProgram::skipCopy)
        .function("addNextCharacter", &PageProgram::addNextCharacter)
        .function("courseOfferJson", &PageProgram::courseOfferJson)
        .function("answerCourseOffer", &PageProgram::answerCourseOffer)
        .function("beginCourse", &PageProgram::beginCourse)
        .function("settingsText", &PageProgram::settingsText)
        .function("loadSettings", &PageProgram::loadSettings)
        .function("setTextFile", &PageProgram::setTextFile)
        .function("viewJson", &PageProgram::viewJson)
        .function("progressJson", &PageProgram::progressJson)
        .function("copyHistory", &PageProgram::copyHistory)
        .function("importHistory", &PageProgram::importHistory)
        .function("historyCsv", &PageProgram::historyCsv)
        .function("dialogOpen", &PageProgram::dialogOpen)
        .function("dialogClick", &PageProgram::dialogClick)
        .function("dialogEdit", &PageProgram::dialogEdit)
        .function("dialogStep", &PageProgram::dialogStep)
        .function("dialogConfirm", &PageProgram::dialogConfirm)
        .function("dialogCancel", &PageProgram::dialogCancel);
}
