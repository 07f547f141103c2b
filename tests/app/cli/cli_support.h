#pragma once
// Helpers of the command-line tests: a temporary program folder, a run of the command line on
// a simulated device with captured streams, WAV files read back, and independent renderings
// of what a run must send.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings_record.h"
#include "playback/simulated_output.h"
#include "text/selection.h"

namespace tavik::testing {

// A fresh folder for one test, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Every entry of the folder with its size, sorted: what a run has written shows here.
    std::vector<std::string> listing() const;

  private:
    std::filesystem::path path_;
};

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs tavik-cli with these arguments (the program name is added) on `device`, for the plain
// and the --play run alike. `keys` feeds the Enter key of --play.
CliResult runCli(const std::vector<std::string>& args, SimulatedOutput& device,
                 const std::string& keys = {});

std::vector<std::uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The samples of an 8000 Hz mono 8-bit WAV file; adds a failure when the header is not one
// with the true sizes.
std::vector<std::uint8_t> wavSamples(const std::string& path);

std::vector<std::string> lines(const std::string& text);

// A voice clip per code index, each of its own length and sample value, so that every clip
// can be told from the others and from the tones.
std::vector<std::vector<std::uint8_t>> syntheticClips();

// What a run must send and show, computed here from the generators and the renderer.
struct ExpectedRun {
    std::vector<std::uint8_t> samples;
    std::vector<std::string> shown;  // the texts as --show prints them
};

// Modes 0 and 1: `texts` groups or grid squares, each followed by the clips naming its
// characters (when `clips` is not null) or by the pause.
ExpectedRun expectedGroups(std::uint32_t seed, std::uint32_t texts, const SettingsRecord& settings,
                           const SelectionList& selection,
                           const std::vector<std::vector<std::uint8_t>>* clips);

// Modes 2 and 3: `texts` random lines of the file, each followed by the pause in mode 2. The
// shown lines are those of the given TxtMode.
ExpectedRun expectedLines(std::uint32_t seed, std::uint32_t texts, const SettingsRecord& settings,
                          const std::string& textFile);

}  // namespace tavik::testing
