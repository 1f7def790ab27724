// The object behind IniText and the pieces that share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/inifile/inifile.h"

namespace inifile {

struct Item {
    std::string tag;    // as first put
    std::string value;  // the string itself when quoted, else the text as written
    bool quoted = false;
};

struct Section {
    std::string name;  // as first put
    std::vector<Item> items;
    std::unordered_map<std::string, std::size_t> index;  // by Key(tag)
};

// Trimmed of spaces and tabs on both sides.
std::string_view Trim(std::string_view s);

// Lookup key of a section or tag: trimmed, ASCII lower case.
std::string Key(std::string_view name);

}  // namespace inifile

struct IniTextObject {
    bool sorted = false;
    std::vector<inifile::Section> sections;
    std::unordered_map<std::string, std::size_t> index;  // by Key(name)

    inifile::Section& SectionNamed(std::string_view name);
    const inifile::Item* Find(std::string_view section, std::string_view tag) const;
};

namespace inifile {

// Sets or replaces in place.
void Put(Section& section, std::string_view tag, std::string value, bool quoted);

// The file text of the whole object. Fails only when a string needs more than 9999 pieces.
bool Render(const IniTextObject& ini, std::string& text);

// Puts every section and item of the text into the object.
void Parse(std::string_view text, IniTextObject& ini);

}  // namespace inifile
