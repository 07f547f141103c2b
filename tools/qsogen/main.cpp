// SPDX-License-Identifier: GPL-3.0-or-later
// qsogen: writes practice QSO and call-sign files. One file from a style and a seed, or, with
// --shipped, every file the program ships below a data folder.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/qsogen/qso_generator.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        std::cerr << "qsogen: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes practice QSO files: one contact transmission a line."};
    std::string styleName = "basic";
    std::uint64_t seed = 1;
    tavik::PracticeFileLimits limits;
    std::string output;
    std::string shippedDir;
    app.add_option("--style", styleName, "basic, ragchew, contest or calls")
        ->check(CLI::IsMember({"basic", "ragchew", "contest", "calls"}));
    app.add_option("--seed", seed, "seed of the random parts");
    app.add_option("--max-lines", limits.maxLines, "most lines in the file")
        ->check(CLI::Range(1, 512));
    app.add_option("--max-bytes", limits.maxBytes, "most bytes in the file")
        ->check(CLI::Range(1, 50000));
    auto* outputOption = app.add_option("-o,--output", output, "file to write (default: stdout)");
    app.add_option("--shipped", shippedDir,
                   "write every shipped file below this data folder, with its own seed")
        ->excludes(outputOption);
    CLI11_PARSE(app, argc, argv);

    if (!shippedDir.empty()) {
        for (const tavik::ShippedPracticeFile& file : tavik::kShippedPracticeFiles) {
            const std::string path = shippedDir + "/" + file.path;
            if (!writeFile(path, tavik::generatePracticeFile(file.style, file.seed))) return 1;
        }
        return 0;
    }
    const std::string text =
        tavik::generatePracticeFile(*tavik::parseQsoStyle(styleName), seed, limits);
    if (output.empty()) {
        // A full disk or a closed pipe behind standard output is a failed run.
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }
    return writeFile(output, text) ? 0 : 1;
}
