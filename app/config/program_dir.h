#pragma once
// The program's folder: every file of the program is named relative to it.
//
// A build tree or a portable copy keeps its files beside the executable. An installed program
// cannot write there, so it uses the per-user data folder ($XDG_DATA_HOME/tavik/, by default
// ~/.local/share/tavik/), which gets a copy of the shipped practice files, voice file and help
// page the first time; files already there are never overwritten.
#include <string>

namespace tavik {

// What decides where the program's files live, gathered from the process by programDirectory().
struct ProgramDirInputs {
    std::string exeDir;           // the folder of the executable, ending in '/'
    bool exeDirWritable = false;  // whether this user may create files in exeDir
    std::string xdgDataHome;      // $XDG_DATA_HOME; empty when unset
    std::string home;             // the user's home folder; empty when unknown
};

// The folder of the running executable, ending in '/'; "./" when it cannot be found.
std::string executableDirectory();

// Where an installed program's shipped files are: <exeDir>/../share/tavik/.
std::string installedShareDirectory(const std::string& exeDir);

// "<XDG_DATA_HOME>/tavik/", or "<home>/.local/share/tavik/" when XDG_DATA_HOME is unset, empty
// or relative (a relative one is ignored); empty when neither gives an absolute folder.
std::string userDataDirectory(const std::string& xdgDataHome, const std::string& home);

// Copies the shipped files (words/ and qsos/ with their files, voice.iwv, tavik-help.html) from
// `from` into `to`, creating the folders, leaving every file that `to` already has untouched.
// Each file appears complete or not at all, even when two programs start at once. Files that
// cannot be copied are left out: the operation that reads them later tells the user.
void copyShippedFiles(const std::string& from, const std::string& to);

// The program folder for these inputs, ending in '/':
// - the executable's folder when it is writable and not an installed layout (that is, when
//   <exeDir>/../share/tavik/ does not exist);
// - otherwise the per-user data folder, created and given the shipped files from the installed
//   share folder (or, for a read-only portable copy, from beside the executable);
// - when no per-user folder can be made, the folder holding the shipped files, so practice
//   still works and only saving and recording report their failure.
std::string programDirectoryFor(const ProgramDirInputs& inputs);

// programDirectoryFor() with this process's executable, environment and user.
std::string programDirectory();

}  // namespace tavik
