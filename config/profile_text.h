// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows profile (INI) text, read and edited line by line. Section and key names compare
// without regard to case; the first section of a name and the first key of a name in it are the
// ones that count. Writing a key replaces only its value; every other line, key, comment and
// section stays as it was, byte for byte.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik {

// Names (in lower case) and what is kept for each, in one block of slots found by their hash:
// a text of a few dozen keys costs a few allocations, not one for each key.
template <typename T>
class ProfileNameTable {
  public:
    T* find(std::string_view name) {
        if (slots_.empty()) return nullptr;
        Slot& slot = slots_[probe(name)];
        return slot.used ? &slot.value : nullptr;
    }
    const T* find(std::string_view name) const {
        return const_cast<ProfileNameTable*>(this)->find(name);
    }
    // Adds the name unless it is there already: its value, and whether it was added. A value
    // found before may move when one is added.
    std::pair<T*, bool> tryEmplace(std::string_view name, T value) {
        if (slots_.empty()) grow();
        std::size_t at = probe(name);
        if (slots_[at].used) return {&slots_[at].value, false};
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
            at = probe(name);
        }
        ++count_;
        Slot& slot = slots_[at];
        slot.nameBegin = names_.size();
        slot.nameSize = name.size();
        slot.value = std::move(value);
        slot.used = true;
        names_ += name;
        return {&slot.value, true};
    }
    void clear() {
        slots_.clear();
        names_.clear();
        count_ = 0;
    }

  private:
    struct Slot {
        std::size_t nameBegin = 0;  // in names_
        std::size_t nameSize = 0;
        T value{};
        bool used = false;
    };
    static constexpr std::size_t kFirstSlots = 32;

    static std::size_t hashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }
    std::string_view nameOf(const Slot& slot) const {
        return std::string_view(names_).substr(slot.nameBegin, slot.nameSize);
    }
    // The slot of the name, or the free slot where it would go.
    std::size_t probe(std::string_view name) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hashOf(name) & mask;
        while (slots_[at].used && nameOf(slots_[at]) != name) at = (at + 1) & mask;
        return at;
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_ = std::vector<Slot>(old.empty() ? kFirstSlots : old.size() * 4);
        for (Slot& slot : old) {
            if (slot.used) slots_[probe(nameOf(slot))] = std::move(slot);
        }
    }

    std::vector<Slot> slots_;
    std::string names_;  // every name, one after the other
    std::size_t count_ = 0;
};

// The first entry of a key: its line and where its value stands in the line.
struct ProfileKey {
    std::size_t line = 0;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

struct ProfileSectionIndex {
    std::size_t header = 0;  // the line "[name]"
    std::size_t last = 0;    // the section's last entry or other content (header when none)
    ProfileNameTable<ProfileKey> keys;
};

// A line of the text: its bytes in ProfileText::store (without the '\n'; a '\r' before it stays
// in the line) and the line that follows it in the text.
struct ProfileLine {
    std::size_t begin = 0;
    std::size_t size = 0;
    std::size_t next = 0;  // kNoProfileLine after the text's last line
};

inline constexpr std::size_t kNoProfileLine = static_cast<std::size_t>(-1);

// The text is copied once into `store` and each line refers to its bytes there; a line that is
// written anew is added at the end of the store and the line points there instead. A line added
// to the text goes at the end of `lines` and is linked in after the line it follows, so that
// the lines already there keep their numbers and the index stays right without being moved.
struct ProfileText {
    std::string store;
    std::vector<ProfileLine> lines;      // in the order they were made
    std::size_t first = kNoProfileLine;  // the text's first and last line
    std::size_t tail = kNoProfileLine;
    bool crlf = false;         // new lines end in "\r\n" (the file's first line does)
    bool finalLineEnd = true;  // the last line ends in a line break
    // The first section of each name; kept up to date by setProfileString.
    ProfileNameTable<ProfileSectionIndex> sections;

    std::string_view line(std::size_t at) const {
        return std::string_view(store).substr(lines[at].begin, lines[at].size);
    }
};

ProfileText parseProfileText(std::string_view text);
std::string profileTextString(const ProfileText& profile);

// The value of a key, blanks around it removed, one pair of enclosing quotes removed and a
// trailing "; comment" left off. nullopt when the section or the key is missing.
std::optional<std::string> profileString(const ProfileText& profile, std::string_view section,
                                         std::string_view key);
// An integer the way the profile functions read one: blanks, an optional sign, then the
// leading decimal digits, kept modulo 2^32. No digits read as 0.
std::uint32_t parseProfileInt(std::string_view value);
// fallback when the key is missing or its value empty.
std::uint32_t profileInt(const ProfileText& profile, std::string_view section, std::string_view key,
                         std::uint32_t fallback);

// Replaces the key's value in place (its spelling, the blanks around '=' and a trailing
// comment are kept), or adds "key=value" after the last entry of the section, or adds the
// section at the end. A line break in value ends it there.
void setProfileString(ProfileText& profile, std::string_view section, std::string_view key,
                      std::string_view value);

}  // namespace tavik
