// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program's files are.
//
// A build tree or a portable copy in a folder the user may write to keeps every file beside the
// executable. An installed program cannot write there, so it follows the XDG folders: the
// settings in $XDG_CONFIG_HOME/tavik/tavik.ini (by default ~/.config/tavik/), recordings and the
// learner's own word and QSO files in $XDG_DATA_HOME/tavik/ (by default ~/.local/share/tavik/),
// and the help page and the voice file read where they were installed. The practice history is
// the learner's data: beside the executable in a build tree, in the data folder once installed,
// wherever the settings are.
#include <string>

namespace tavik {

// What decides where the program's files live, gathered from the process by programFiles().
struct ProgramDirInputs {
    std::string exeDir;           // the folder of the executable, ending in '/'
    bool exeDirWritable = false;  // whether this user may create files in exeDir
    std::string xdgDataHome;      // $XDG_DATA_HOME; empty when unset
    std::string home;             // the user's home folder; empty when unknown
    std::string xdgConfigHome;    // $XDG_CONFIG_HOME; empty when unset
};

// Where each file is. Folders end in '/'.
struct ProgramFiles {
    std::string programDir;  // the writable folder: wavfiles/, words/, qsos/
    std::string configFile;  // tavik.ini
    std::string voiceFile;   // voice.iwv
    std::string helpPage;    // tavik-help.html
    std::string shippedDir;  // the folder holding the shipped words/ and qsos/
    // tavik-history.sqlite, the practice history; empty when no folder for it can be named
    // (no home folder), and then no history is kept.
    std::string historyFile;
};

// Every file in `dir`, as in a build tree or with tavik-cli --program-dir.
ProgramFiles filesBeside(const std::string& dir);

// The folder of the running executable, ending in '/'; "./" when it cannot be found.
std::string executableDirectory();

// Where an installed program's shipped files are: <exeDir>/../share/tavik/.
std::string installedShareDirectory(const std::string& exeDir);

// "<XDG_DATA_HOME>/tavik/", or "<home>/.local/share/tavik/" when XDG_DATA_HOME is unset, empty
// or relative (a relative one is ignored); empty when neither gives an absolute folder.
std::string userDataDirectory(const std::string& xdgDataHome, const std::string& home);

// "<XDG_CONFIG_HOME>/tavik/", or "<home>/.config/tavik/", by the same rules.
std::string userConfigDirectory(const std::string& xdgConfigHome, const std::string& home);

// Offers the shipped word and QSO files of `from` in the learner's folder `to`: each of
// from/words/* and from/qsos/* gets a symbolic link of its name in to/words/ and to/qsos/, so
// an upgrade of the shipped file reaches the learner. A name the learner already has is left
// alone, unless it is a plain copy identical to the shipped file, which becomes a link. A link
// into `from` whose file is no longer shipped is removed. Nothing else is touched.
void linkShippedFiles(const std::string& from, const std::string& to);

// Moves the configuration file from `oldPath` to `newPath` when only the old one exists, and
// tells whether it did. The file is never lost: it is linked or copied into place before the
// old name goes, and a file already at `newPath` is never replaced (the old one then stays
// where it is).
bool moveConfigFile(const std::string& oldPath, const std::string& newPath);

// Moves the practice history from `oldPath` to `newPath` once, and tells where the history is
// now. A kill at any moment loses nothing and leaves no second history: the file is linked
// into place (or, across file systems, copied under a hidden name, synced and linked) before
// the old name goes, and a later start finishes a move that was cut short. A history that is in
// use or was not closed (its write-ahead log is beside it) stays where it is this time, and so
// does one that cannot be moved. Where both names hold different histories, the new one is used
// and the old one left alone.
std::string moveHistoryFile(const std::string& oldPath, const std::string& newPath);

// Where the files are for these inputs, without creating anything:
// - a writable executable folder that is not an installed layout (no <exeDir>/../share/tavik/)
//   holds everything;
// - otherwise the per-user folders hold the settings and the learner's files, and the
//   installed share folder (or, for a read-only portable copy, the executable's folder) the
//   shipped ones;
// - when no per-user folder can be named, the shipped folder stands in for it, so practice
//   still works and only saving and recording report their failure.
ProgramFiles locateProgramFiles(const ProgramDirInputs& inputs);

// locateProgramFiles(), and where only the data folder holds a configuration file (as older
// versions kept it, and the next start will move it), that one, and likewise the practice
// history beside the settings where the data folder has none: the files a run would read,
// found without creating, moving or linking anything. For commands that only show something.
ProgramFiles findProgramFiles(const ProgramDirInputs& inputs);

// locateProgramFiles(), then makes the per-user folders ready: creates them, moves a
// configuration file from the data folder where older versions kept it, moves the practice
// history from the configuration folder where older versions kept it, and links the shipped
// word and QSO files. The history keeps its place in the data folder even when that folder
// cannot be made: the front ends then say so and practise without it. A data folder that cannot be
// made is replaced by the shipped folder, as when it cannot be named; where the configuration
// folder cannot be made or the file cannot be moved, the settings stay in the data folder.
ProgramFiles prepareProgramFiles(const ProgramDirInputs& inputs);

// This process's executable, environment and user.
ProgramDirInputs programDirInputs();

// prepareProgramFiles(programDirInputs()).
ProgramFiles programFiles();

}  // namespace tavik
