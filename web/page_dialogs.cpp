// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/page_dialogs.h"

#include <nlohmann/json.hpp>

#include "dialogs/dialog_template.h"

namespace tavik {
namespace {

using nlohmann::json;

// Lets a page show and work the program's dialogs by passing JSON. open puts one dialog record in
// open_ and returns its template with its state; click, edit and step find which record is held,
// pass the event to that dialog's own functions and return the whole state again. confirm applies
// the record to the settings and clears open_ unless the dialog has to stay open. The variant
// holds one dialog at a time, so an event that doesn't fit the open one changes nothing.
const char* kindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::GroupBox:
            return "group";
        case ControlKind::PushButton:
            return "button";
        case ControlKind::DefaultPushButton:
            return "default";
        case ControlKind::CheckBox:
            return "check";
        case ControlKind::RadioButton:
            return "radio";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::UpDown:
            return "updown";
        case ControlKind::Label:
            return "label";
        case ControlKind::CentredLabel:
            return "label";
    }
    // Reached only by a value outside the cases above; it is drawn as plain text.
    return "label";
}

json templateJson(const DialogTemplate& t) {
    json controls = json::array();
    for (const ControlTemplate& c : t.controls) {
        // The JSON library turns a braced list of pairs that each start with a string into an
        // object, so this pushes one object for each control. The controls keep the template's
        // order.
        controls.push_back({{"id", c.id},
                            {"kind", kindName(c.kind)},
                            {"text", std::string(c.text)},
                            {"x", c.x},
                            {"y", c.y},
                            {"w", c.width},
                            {"h", c.height}});
    }
    return {
        {"name", std::string(t.name)}, {"caption", std::string(t.caption)}, {"controls", controls}};
}

// Replaces the whole text, as the page sends the full content of an edit and not just the key
// pressed. Nothing is checked here, so half-typed numbers are kept as they are.
void setText(std::string& field, const std::string& text) {
    field = text;
}

}  // namespace

// An unknown name returns before open_ is touched, so a dialog already open stays. A known name
// replaces the open dialog, and what was entered there but not confirmed is dropped.
std::string PageDialogs::open(const std::string& name, bool lessonInForce) {
    const DialogTemplate* t = nullptr;
    if (name == "mode") {
        open_ = openModeDialog(p_.settings);
        t = &modeTemplate();
    } else if (name == "output") {
        open_ = openOutputOptions(p_.settings, p_.flags.recordWav);
        t = &outputOptionsTemplate();
    } else if (name == "letters") {
        // Filled as a local record because openPickLetters writes through a reference. The
        // lesson's flag has to be set before the copy into open_, since state() below reads only
        // open_. It changes the dialog's record here, not the settings.
        PickLettersDialog d;
        openPickLetters(d, p_.settings, p_.selection);
        if (lessonInForce) d.learningMode = true;
        open_ = d;
        t = &pickLettersTemplate();
    } else if (name == "sound") {
        open_ = openSoundDialog(p_.settings);
        t = &soundTemplate();
    } else {
        return "";
    }
    // state() returns finished JSON text. It is parsed again so that it nests as an object; put in
    // directly it would arrive at the page as a quoted string.
    return json{{"template", templateJson(*t)}, {"state", json::parse(state())}}.dump();
}

// The checked list holds control ids: a radio group adds the id of its chosen button, and a check
// box adds its id only when set, so an id that is absent means unchecked. With no dialog open both
// parts are empty.
std::string PageDialogs::state() const {
    json checked = json::array();
    json texts = json::object();
    // JSON object keys are strings, so control 12 is stored under "12".
    const auto text = [&](int id, const std::string& value) { texts[std::to_string(id)] = value; };
    if (const auto* d = std::get_if<ModeDialog>(&open_)) {
        checked.push_back(d->choice);
        if (d->ladder) checked.push_back(modedlg::kSpeedLadder);
    } else if (const auto* d = std::get_if<OutputOptionsDialog>(&open_)) {
        checked.push_back(d->freqChoice);
        checked.push_back(d->sizeChoice);
        checked.push_back(d->textDisplayChoice);
        if (d->farnsworth) checked.push_back(setgen::kFarnsworth);
        if (d->voiceCues) checked.push_back(setgen::kVoiceCues);
        if (d->waveFiles) checked.push_back(setgen::kWaveFiles);
        if (d->checkCopy) checked.push_back(setgen::kCheckCopy);
        text(setgen::kWpmEdit, d->wpmText);
        text(setgen::kTimeLimitEdit, d->timeLimitText);
        text(setgen::kLowerBounds, d->lowerBounds);
        text(setgen::kUpperBounds, d->upperBounds);
    } else if (const auto* d = std::get_if<PickLettersDialog>(&open_)) {
        for (int c = 0; c < kCheckBoxCount; ++c) {
            // Box c has the id kFirstBox + c, so box 3 is kFirstBox + 3. click subtracts kFirstBox
            // to get the index back, and the two must stay in step.
            if (d->boxes[c]) checked.push_back(selectcode::kFirstBox + c);
        }
        if (d->learningMode) checked.push_back(selectcode::kLearningMode);
        if (d->emphasize) checked.push_back(selectcode::kEmphasize);
        text(selectcode::kCountEdit, d->countText);
    } else if (const auto* d = std::get_if<SoundDialog>(&open_)) {
        checked.push_back(d->keyingChoice);
        checked.push_back(d->toneChoice);
        checked.push_back(d->qsbChoice);
        checked.push_back(d->qrnChoice);
        if (d->high) checked.push_back(sounddlg::kHighQuality);
        if (d->noise) checked.push_back(sounddlg::kNoise);
        if (d->agc) checked.push_back(sounddlg::kAgc);
        text(sounddlg::kRampEdit, d->rampText);
        text(sounddlg::kCharWpmEdit, d->charWpmText);
        text(sounddlg::kToneEdit, d->toneText);
        text(sounddlg::kSnrEdit, d->snrText);
        text(sounddlg::kBandwidthEdit, d->bandwidthText);
        text(sounddlg::kQrmEdit, d->qrmText);
    }
    return json{{"checked", checked}, {"texts", texts}}.dump();
}

std::string PageDialogs::click(int id) {
    if (auto* d = std::get_if<ModeDialog>(&open_)) {
        clickModeButton(*d, id);
    } else if (auto* d = std::get_if<OutputOptionsDialog>(&open_)) {
        // The four check boxes are picked out by name and every other id is taken for a radio
        // button. A new check box on this dialog has to be added to this list, or its clicks go to
        // clickOutputRadio.
        if (id == setgen::kFarnsworth || id == setgen::kVoiceCues || id == setgen::kWaveFiles ||
            id == setgen::kCheckCopy) {
            clickOutputCheckBox(*d, id);
        } else {
            clickOutputRadio(*d, id);
        }
    } else if (auto* d = std::get_if<PickLettersDialog>(&open_)) {
        // The tests for Pick letters go by id ranges, so the character boxes must stay numbered
        // without gaps, and so must the range buttons from kSelectAll to kNoProc. An id outside
        // them is ignored and the state comes back unchanged.
        if (id >= selectcode::kFirstBox && id <= selectcode::kLastBox) {
            clickCharacterBox(*d, id - selectcode::kFirstBox);
        } else if (id == selectcode::kLearningMode) {
            clickLearningMode(*d, p_.settings);
        } else if (id == selectcode::kEmphasize) {
            clickEmphasize(*d);
        } else if (id >= selectcode::kSelectAll && id <= selectcode::kNoProc) {
            pressRangeButton(*d, id);
        }
    } else if (auto* d = std::get_if<SoundDialog>(&open_)) {
        clickSoundControl(*d, id);
    }
    return state();
}

std::string PageDialogs::edit(int id, const std::string& text, bool done) {
    if (auto* d = std::get_if<OutputOptionsDialog>(&open_)) {
        if (id == setgen::kWpmEdit) {
            setText(d->wpmText, text);
            // Runs only when the edit loses the focus, so that a number still being typed is not
            // acted on at each key.
            if (done) wpmEditLostFocus(*d, p_.settings);
        } else if (id == setgen::kTimeLimitEdit) {
            setText(d->timeLimitText, text);
        } else if (id == setgen::kLowerBounds) {
            // What is kept is the result of gridEditText, not the raw text, so the page should
            // show the text in the returned state.
            d->lowerBounds = gridEditText(text);
        } else if (id == setgen::kUpperBounds) {
            d->upperBounds = gridEditText(text);
        }
    } else if (auto* d = std::get_if<PickLettersDialog>(&open_)) {
        if (id == selectcode::kCountEdit) {
            editCount(*d, p_.settings, text);
            if (done) countLostFocus(*d, p_.settings);
        }
    } else if (auto* d = std::get_if<SoundDialog>(&open_)) {
        // These edits are stored as typed and done is not looked at; the texts are dealt with when
        // confirmSoundDialog runs.
        switch (id) {
            case sounddlg::kRampEdit:
                setText(d->rampText, text);
                break;
            case sounddlg::kCharWpmEdit:
                setText(d->charWpmText, text);
                break;
            case sounddlg::kToneEdit:
                setText(d->toneText, text);
                break;
            case sounddlg::kSnrEdit:
                setText(d->snrText, text);
                break;
            case sounddlg::kBandwidthEdit:
                setText(d->bandwidthText, text);
                break;
            case sounddlg::kQrmEdit:
                setText(d->qrmText, text);
                break;
            default:
                break;
        }
    }
    return state();
}

std::string PageDialogs::step(int id, int delta) {
    if (auto* d = std::get_if<OutputOptionsDialog>(&open_)) {
        if (id == setgen::kWpmArrows) {
            // The step starts from the text now in the edit, so a number just typed counts. An
            // empty result leaves that text alone.
            if (auto text = stepUpDown(d->wpmArrows, d->wpmText, delta)) d->wpmText = *text;
        } else if (id == setgen::kTimeLimitArrows) {
            if (auto text = stepUpDown(d->timeLimitArrows, d->timeLimitText, delta))
                d->timeLimitText = *text;
        }
    } else if (auto* d = std::get_if<PickLettersDialog>(&open_)) {
        if (id == selectcode::kCountArrows) stepCount(*d, p_.settings, delta);
    }
    return state();
}

// Mode and Pick letters close on every OK, while the other two can refuse. With no dialog open the
// answer is closed with an empty message.
std::string PageDialogs::confirm() {
    std::string message;
    bool closed = true;
    if (auto* d = std::get_if<ModeDialog>(&open_)) {
        confirmModeDialog(*d, p_.settings);
    } else if (auto* d = std::get_if<OutputOptionsDialog>(&open_)) {
        if (confirmOutputOptions(*d, p_.settings, p_.flags.recordWav) == DialogEnd::StayOpen) {
            closed = false;
            message = kGridBoundsWarning;
        }
    } else if (auto* d = std::get_if<PickLettersDialog>(&open_)) {
        confirmPickLetters(*d, p_.settings, p_.selection);
    } else if (auto* d = std::get_if<SoundDialog>(&open_)) {
        // The message is also the verdict: empty means the dialog closes, and any text keeps it
        // open for the learner to correct.
        message = confirmSoundDialog(*d, p_.settings);
        closed = message.empty();
    }
    // Cleared before state() is called below, so a closed dialog reports an empty state and a
    // refused one still reports its entries.
    if (closed) open_ = std::monostate{};
    return json{{"closed", closed}, {"message", message}, {"state", json::parse(state())}}.dump();
}

}  // namespace tavik
