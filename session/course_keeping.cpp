// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/course_keeping.h"

#include <utility>

#include "session/course.h"

namespace tavik {
namespace {

// Carries the lesson reached from one start of the program to the next and puts it into the
// settings and the selection. openCourseKeeping comes first and builds the state the other
// functions work on. Those that change the kept course end in keep, which writes it to the file,
// or reports success without writing when there is no course or no file. Around a START the calls
// come in pairs: introduceNewCharacters queues the new characters before it, and
// introductionStarted records or drops them after it.
bool keep(const CourseKeeping& keeping, std::string& error) {
    if (!keeping.course || keeping.file.empty()) return true;
    return writeCourseFile(keeping.file, *keeping.course, error);
}

}  // namespace

CourseKeeping openCourseKeeping(const std::filesystem::path& historyFile, bool firstStart,
                                SettingsRecord& settings, SelectionList& selection) {
    CourseKeeping k;
    // No history, no course kept: the lesson lives beside the history.
    if (!historyFile.empty()) k.file = courseFileBeside(historyFile);
    k.offer = firstStart;
    // Copied before startCourse or setLesson below overwrites the arguments; answerCourseOffer
    // hands these copies back.
    k.freeSettings = settings;
    k.freeSelection = selection;
    // The lesson reached is progress: it is in force at every start, saved or not.
    if (!k.file.empty()) k.course = readCourseFile(k.file);
    // A first start takes over the mode, group size and speeds too; a later one sets only the
    // lesson's characters and leaves the learner's saved way of practising.
    if (k.following()) {
        if (firstStart)
            startCourse(settings, selection, k.course->lesson);
        else
            setLesson(settings, selection, k.course->lesson);
    }
    return k;
}

std::optional<CourseOffer> courseOffer(const CourseKeeping& keeping) {
    if (!keeping.offer) return std::nullopt;
    return CourseOffer{keeping.course.has_value(),
                       keeping.course ? keeping.course->lesson : kFirstLesson};
}

bool answerCourseOffer(CourseKeeping& keeping, bool course, SettingsRecord& settings,
                       SelectionList& selection, std::string& error) {
    // The offer is withdrawn before anything else, so a second answer changes nothing and a failed
    // write does not bring the offer back.
    if (!std::exchange(keeping.offer, false)) return true;
    if (course) return beginCourse(keeping, settings, selection, error);
    if (!keeping.following()) return true;
    // The settings as they were before the kept lesson was put in force.
    settings = keeping.freeSettings;
    selection = keeping.freeSelection;
    keeping.course->following = false;
    return keep(keeping, error);
}

bool beginCourse(CourseKeeping& keeping, SettingsRecord& settings, SelectionList& selection,
                 std::string& error) {
    keeping.offer = false;
    const std::uint16_t lesson = keeping.course ? keeping.course->lesson : kFirstLesson;
    startCourse(settings, selection, lesson);
    // The lesson is read back from LrnNum because startCourse may have clamped it. A resumed
    // course keeps its introduced mark, so characters already played are not introduced again; a
    // new one starts at 0, which leaves the first lesson's due.
    keeping.course = KeptCourse{settings.LrnNum, true,
                                keeping.course ? keeping.course->introduced : std::uint16_t{0}};
    return keep(keeping, error);
}

bool courseAfterPickLetters(CourseKeeping& keeping, const SettingsRecord& settings,
                            const SelectionList& selection, std::string& error) {
    if (!keeping.course) return true;
    const bool following = inLearningCourse(settings, selection);
    // Nothing is written when nothing changed. With lesson 7 kept, picking the set of lesson 9
    // stores 9, while picking other characters only clears following and leaves 7 to resume.
    if (following == keeping.course->following &&
        (!following || keeping.course->lesson == settings.LrnNum))
        return true;
    keeping.course->following = following;
    if (following) keeping.course->lesson = settings.LrnNum;
    return keep(keeping, error);
}

bool nextCharacterTaken(CourseKeeping& keeping, const SettingsRecord& settings,
                        std::string& error) {
    // Without a kept course the characters before the new one count as introduced: LrnNum 6 gives
    // 5, so the sixth is still due at the next START.
    const std::uint16_t introduced = keeping.course
                                         ? keeping.course->introduced
                                         : static_cast<std::uint16_t>(settings.LrnNum - 1);
    keeping.course = KeptCourse{settings.LrnNum, true, introduced};
    return keep(keeping, error);
}

std::string introduceNewCharacters(const CourseKeeping& keeping, ProgramState& p) {
    // The introduced mark is only read here. It rises in introductionStarted, once the run is
    // known to have started.
    if (!keeping.following() || !inLearningCourse(p.settings, p.selection) ||
        !countsForCourse(p.settings) || keeping.course->introduced >= p.settings.LrnNum) {
        return {};
    }
    std::string characters = newCharacters(p.settings.LrnNum);
    p.introduction.pending = introductionTexts(characters);
    return characters;
}

bool introductionStarted(CourseKeeping& keeping, ProgramState& p, std::string& error) {
    if (p.introduction.pending.empty()) return true;
    // The introduced mark stays as it was, so the next START that qualifies queues the same
    // characters again.
    if (p.flags.stopped) {
        p.introduction = {};
        return true;
    }
    if (!keeping.course) return true;
    keeping.course->introduced = p.settings.LrnNum;
    return keep(keeping, error);
}

}  // namespace tavik
