// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file on arbitrary text: loading gives only values the program can use, and
// saving then loading again gives back exactly the same settings and selection. (That a second
// save of the saved text changes nothing is checked by the configuration tests on hand-written
// files; here it would cost a fourth pass over every input for no new code reached.)
#include <string_view>

#include "config/config_file.h"
#include "fuzz_support.h"

namespace {

void requireUsable(const tavik::SettingsRecord& s, const tavik::SelectionList& list) {
    using tavik::fuzz::require;
    for (char c : {s.LonMin, s.LonMax, s.LatMin, s.LatMax}) require(c >= 'A' && c <= 'R');
    require(s.LrnNum >= 2 && s.LrnNum <= 43);
    require(s.Wpm >= 5 && s.Wpm <= 40);
    require(list.selectedCount <= list.length && list.length <= tavik::kSelectionCapacity);
    for (int i = 1; i < list.selectedCount; ++i) require(list.entries[i - 1] < list.entries[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavik;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SettingsRecord settings;
    SelectionList list;
    loadConfigText(settings, list, text);
    requireUsable(settings, list);

    const std::string saved = saveConfigText(settings, list, text);
    SettingsRecord again;
    SelectionList againList;
    loadConfigText(again, againList, saved);
    fuzz::require(again == settings);
    fuzz::require(selectionFlags(againList) == selectionFlags(list));
    return 0;
}
