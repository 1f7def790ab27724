// The in-memory object: sections and items in the order first put, lookup regardless of case.
#include "platform/inifile/ini_text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace inifile {

// Returns a view into s, which is valid only while the text behind s lives; all blanks gives an
// empty view. Example: two spaces, "ab", then a tab gives first 2 and last 3, so the result is
// "ab".
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Only A to Z are lowered and bytes above 0x7F stay as they are, so " Foo " and "foo" share one
// key.
std::string Key(std::string_view name) {
    std::string key(Trim(name));
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

void Put(Section& section, std::string_view tag, std::string value, bool quoted) {
    // The new entry points at the slot the item is about to take. The index therefore holds
    // positions in items, and erasing or reordering items would break it.
    auto [it, added] = section.index.try_emplace(Key(tag), section.items.size());
    if (added) {
        section.items.push_back(Item{std::string(tag), std::move(value), quoted});
        return;
    }
    Item& item = section.items[it->second];
    item.value = std::move(value);
    item.quoted = quoted;
}

}  // namespace inifile

inifile::Section& IniTextObject::SectionNamed(std::string_view name) {
    // The returned reference points into sections, so a later call that adds a section can leave
    // it dangling.
    auto [it, added] = index.try_emplace(inifile::Key(name), sections.size());
    if (added)
        sections.push_back(inifile::Section{std::string(name), {}, {}});
    return sections[it->second];
}

const inifile::Item* IniTextObject::Find(std::string_view section, std::string_view tag) const {
    const auto s = index.find(inifile::Key(section));
    if (s == index.end())
        return nullptr;
    const inifile::Section& found = sections[s->second];
    const auto t = found.index.find(inifile::Key(tag));
    return t == found.index.end() ? nullptr : &found.items[t->second];
}

namespace {

bool HasLineBreak(std::string_view name) {
    return name.find_first_of("\r\n") != std::string_view::npos;
}

// Names that the reader would take differently are refused rather than written.
bool WritableSection(const char* name) {
    if (name == nullptr)
        return false;
    const std::string_view s(name);
    return !inifile::Trim(s).empty() && !HasLineBreak(s) && s.find(']') == std::string_view::npos;
}

bool WritableTag(const char* name) {
    if (name == nullptr)
        return false;
    const std::string_view tag = inifile::Trim(name);
    // Checked on the trimmed tag, because reading trims first: a leading ";" reads back as a
    // comment, a leading "[" as a section, and "=" splits the tag.
    return !tag.empty() && !HasLineBreak(tag) && tag.find('=') == std::string_view::npos &&
           tag.front() != ';' && tag.front() != '[';
}

int PutValue(IniText ini, const char* section, const char* tag, std::string value, bool quoted) {
    if (ini == nullptr || !WritableSection(section) || !WritableTag(tag))
        return INI_ERR_BAD_ARGUMENT;
    // Key and vector growth can throw bad_alloc, which is turned into a return code here.
    try {
        inifile::Put(ini->SectionNamed(section), tag, std::move(value), quoted);
    } catch (const std::bad_alloc&) {
        return INI_ERR_OUT_OF_MEMORY;
    }
    return 0;
}

// Optional sign and decimal digits, nothing else, within the signed 32-bit range.
bool ParseInt32(std::string_view text, int& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return false;
    // Capping at INT_MAX + 1 inside the loop keeps long digit runs from overflowing. "-2147483648"
    // passes as INT_MIN, while "2147483648" has the same magnitude but is refused below.
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

IniText Ini_New(int automaticSorting) {
    IniText ini = new (std::nothrow) IniTextObject;
    if (ini != nullptr)
        ini->sorted = automaticSorting != 0;
    return ini;
}

void Ini_Dispose(IniText ini) {
    delete ini;
}

int Ini_PutInt(IniText ini, const char* section, const char* tag, long value) {
    char text[32];
    // 32 bytes hold any 64-bit long and its sign. A value outside the 32-bit range is stored, but
    // Ini_GetInt then reports it as not an integer.
    std::snprintf(text, sizeof text, "%ld", value);
    return PutValue(ini, section, tag, text, false);
}

int Ini_PutString(IniText ini, const char* section, const char* tag, const char* value) {
    if (value == nullptr)
        return INI_ERR_BAD_ARGUMENT;
    // The copy of value is made before PutValue's own try, so it needs its own catch.
    try {
        return PutValue(ini, section, tag, std::string(value), true);
    } catch (const std::bad_alloc&) {
        return INI_ERR_OUT_OF_MEMORY;
    }
}

int Ini_GetInt(IniText ini, const char* section, const char* tag, int* value) {
    if (ini == nullptr || section == nullptr || tag == nullptr || value == nullptr)
        return INI_ERR_BAD_ARGUMENT;
    const inifile::Item* item = ini->Find(section, tag);
    if (item == nullptr || inifile::Trim(item->value).empty())
        return 0;
    if (item->quoted || !ParseInt32(item->value, *value))
        return INI_ERR_NOT_AN_INTEGER;
    return 1;
}

int Ini_GetStringIntoBuffer(IniText ini, const char* section, const char* tag, char* buffer,
                            std::size_t bufferSize) {
    if (ini == nullptr || section == nullptr || tag == nullptr ||
        (buffer == nullptr && bufferSize > 0))
        return INI_ERR_BAD_ARGUMENT;
    const inifile::Item* item = ini->Find(section, tag);
    // With no room even for the terminator, only whether the item exists is reported.
    if (bufferSize == 0)
        return item != nullptr ? 1 : 0;
    if (item == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    // Truncation still returns 1: "abcdef" with bufferSize 4 gives "abc". NUL bytes inside a value
    // are copied too.
    const std::size_t length = std::min(item->value.size(), bufferSize - 1);
    std::memcpy(buffer, item->value.data(), length);
    buffer[length] = '\0';
    return 1;
}
