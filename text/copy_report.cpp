// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/copy_report.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tavik {
namespace {

using Json = nlohmann::ordered_json;

// An absent time becomes JSON null rather than 0, so a reader can tell "no timed answer" from an
// instant one.
Json seconds(const std::optional<double>& s) {
    return s ? Json(*s) : Json(nullptr);
}

}  // namespace

// Builds the document field by field. An ordered_json object keeps its keys in insertion order, so
// the order of the assignments here is the order in the written report.
std::string copyReportJson(const CopyResult& result) {
    Json report;
    report["sent_characters"] = result.sentCharacters;
    report["correct"] = result.correct;
    report["substituted"] = result.substituted;
    report["missed"] = result.missed;
    report["extra"] = result.extra;
    report["accuracy"] = result.accuracy();
    report["character_error_rate"] = result.characterErrorRate();
    report["median_response_s"] = seconds(result.medianResponse);
    // Starting from an explicit object matters when the result has no characters: a default Json
    // would be written as null, this one as {}. The arrays below are started the same way for the
    // same reason.
    Json characters = Json::object();
    for (const CharacterSummary& row : result.characters) {
        characters[shownForm(row.character)] = {
            {"sent", row.sent},
            {"correct", row.correct},
            {"substituted", row.substituted},
            {"missed", row.missed},
            {"accuracy", row.accuracy()},
            {"median_response_s", seconds(row.medianResponse)},
        };
    }
    report["characters"] = std::move(characters);
    Json confusions = Json::array();
    for (const Confusion& c : result.confusions) {
        confusions.push_back(
            {{"sent", shownForm(c.sent)}, {"copied", shownForm(c.copied)}, {"count", c.count}});
    }
    report["confusions"] = std::move(confusions);
    Json texts = Json::array();
    for (const TextResult& t : result.texts) {
        texts.push_back(
            {{"sent", t.sent}, {"copied", t.copied}, {"marks", t.marks}, {"extra", t.extra}});
    }
    report["texts"] = std::move(texts);
    // The copy is normalised to ASCII, but a sent text is what its file held: bytes that are
    // not UTF-8 are written as U+FFFD rather than make the report unreadable.
    return report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool writeCopyReport(const std::filesystem::path& path, const CopyResult& result,
                     std::string& error) {
    // The whole text is made before the file is opened, because opening truncates: if building the
    // report throws, an existing report is still intact.
    const std::string text = copyReportJson(result);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A failed open skips the write, and a failed write skips the close. Closing flushes the
    // buffer, so an error that shows up only then, such as a full disk, is still caught by the
    // test below.
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) out.close();
    if (!out) {
        error = "The report could not be written to " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace tavik
