/*
 * Gives a test a private folder that goes away with its TempDir object, and runs the command line
 * inside the test process, with string streams and the caller's simulated device in place of
 * terminal and sound card. A test passes paths in that folder as arguments, then examines status,
 * captured text and folder listing.
 */
#include "cli_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "app/cli/cli_run.h"

namespace tavik::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-cli-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so path_ is taken from the buffer
    // afterwards. The fatal ASSERT macros cannot be used in a constructor.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::listing() const {
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_)) {
        std::string row = std::filesystem::relative(e.path(), path_).string();
        if (e.is_regular_file()) row += " " + std::to_string(e.file_size());
        entries.push_back(row);
    }
    // Directory iteration has no specified order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

CliResult runCli(const std::vector<std::string>& args, SimulatedOutput& device,
                 const std::string& keys) {
    std::vector<const char*> argv{"tavik-cli"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream keyStream(keys);
    CliResult r;
    r.status = runCommandLine(static_cast<int>(argv.size()), argv.data(), {out, err, &keyStream},
                              [&](bool) -> AudioOutput& { return device; });
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

}  // namespace tavik::testing
