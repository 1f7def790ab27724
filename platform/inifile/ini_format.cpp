// The file text: rendering an object and parsing text back into one.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inifile/ini_text.h"

namespace inifile {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kAssign = " = ";
constexpr std::string_view kPieceWord = "Line";
constexpr std::size_t kPieceDigits = 4;
constexpr unsigned kMaxPieces = 9999;

// Writes the value between double quotes, with escapes that Unquote reverses. Tab, LF, CR, quote
// and backslash become two-character escapes, and other control bytes and 0x7F become \xHH in
// lowercase hex, so 0x1B becomes \x1b. Every other byte, those of 0x80 and above included, is
// written as it is.
void AppendQuoted(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

bool AppendItem(std::string& out, const Item& item) {
    // An unquoted value is written whole whatever its length; a quoted one is split only when it
    // is longer than INI_MAX_LINE_VALUE.
    if (!item.quoted || item.value.size() <= INI_MAX_LINE_VALUE) {
        out += item.tag;
        out += kAssign;
        if (item.quoted)
            AppendQuoted(out, item.value);
        else
            out += item.value;
        out += kLineEnd;
        return true;
    }
    // Rounds up: a value of twice the limit plus one byte gives 3 pieces, the last of them holding
    // one byte.
    const std::size_t pieces = (item.value.size() + INI_MAX_LINE_VALUE - 1) / INI_MAX_LINE_VALUE;
    // Past 9999 pieces the four-digit numbers would run out, so the item fails before any of it is
    // appended.
    if (pieces > kMaxPieces)
        return false;
    for (std::size_t n = 0; n < pieces; ++n) {
        char number[16];
        // Pieces are named "tag Line0001", "tag Line0002" and on. Each piece is quoted on its own,
        // so escapes can make a line longer than the limit, which counts only value bytes.
        std::snprintf(number, sizeof number, "%04u", static_cast<unsigned>(n + 1));
        out += item.tag;
        out += ' ';
        out += kPieceWord;
        out += number;
        out += kAssign;
        AppendQuoted(
            out, std::string_view(item.value).substr(n * INI_MAX_LINE_VALUE, INI_MAX_LINE_VALUE));
        out += kLineEnd;
    }
    return true;
}

// Gives pointers to the elements, either in stored order or, when sorted, stably ordered by Key of
// the given name, so elements with equal keys keep their stored order. The pointers stay valid
// only while all is unchanged.
template <typename T>
std::vector<const T*> InOrder(const std::vector<T>& all, bool sorted, std::string T::* name) {
    std::vector<const T*> order;
    order.reserve(all.size());
    for (const T& one : all)
        order.push_back(&one);
    if (sorted) {
        std::stable_sort(order.begin(), order.end(),
                         [name](const T* a, const T* b) { return Key(a->*name) < Key(b->*name); });
    }
    return order;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The string inside a value that begins with a double quote.
std::string Unquote(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    // Index 0 is the opening quote. Reading stops at the first unescaped quote and ignores
    // anything after it; without a closing quote the text runs to the end of the value.
    std::size_t i = 1;
    while (i < v.size()) {
        const char c = v[i];
        if (c == '"')
            break;
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        // A backslash as the last character is dropped.
        if (i + 1 == v.size())
            break;
        const char e = v[i + 1];
        i += 2;
        switch (e) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                // \x needs two hex digits of either case; otherwise only an x is kept and the
                // characters after it are read as ordinary text, so \xg1 gives xg1.
                const int high = i < v.size() ? HexDigit(v[i]) : -1;
                const int low = i + 1 < v.size() ? HexDigit(v[i + 1]) : -1;
                if (high >= 0 && low >= 0) {
                    out += static_cast<char>(high * 16 + low);
                    i += 2;
                } else {
                    out += 'x';
                }
                break;
            }
            default:
                out += e;  // \" and \\ included: the character itself
        }
    }
    return out;
}

struct Piece {
    std::string_view base;
    unsigned number;
};

// "<base> LineNNNN" with a non-empty base, else nothing.
std::optional<Piece> AsPiece(std::string_view tag) {
    // The tag needs at least 10 characters: one for the base, one blank, Line and four digits.
    // "Path Line0003" gives base "Path" and number 3, while "PathLine0003" and "Path Line0000" are
    // refused.
    const std::size_t suffix = kPieceWord.size() + kPieceDigits;
    if (tag.size() < suffix + 2)
        return std::nullopt;
    const std::string_view word = tag.substr(tag.size() - suffix, kPieceWord.size());
    if (Key(word) != "line")
        return std::nullopt;
    unsigned number = 0;
    for (const char c : tag.substr(tag.size() - kPieceDigits)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    const char blank = tag[tag.size() - suffix - 1];
    // The base is trimmed, so extra blanks before Line are allowed.
    const std::string_view base = Trim(tag.substr(0, tag.size() - suffix));
    if (number == 0 || (blank != ' ' && blank != '\t') || base.empty())
        return std::nullopt;
    return Piece{base, number};
}

}  // namespace

bool Render(const IniTextObject& ini, std::string& text) {
    text.clear();
    // Each section is written as its bracketed name, then its items, then a blank line; an item
    // that is too long stops rendering with text partly written.
    for (const Section* section : InOrder(ini.sections, ini.sorted, &Section::name)) {
        text += '[';
        text += section->name;
        text += ']';
        text += kLineEnd;
        for (const Item* item : InOrder(section->items, ini.sorted, &Item::tag)) {
            if (!AppendItem(text, *item))
                return false;
        }
        text += kLineEnd;
    }
    return true;
}

void Parse(std::string_view text, IniTextObject& ini) {
    // kNone means no section has started yet, so items before the first header are dropped.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t section = kNone;
    // The item that continuation pieces are being joined into.
    std::string joinKey;
    unsigned joinNext = 0;

    std::size_t start = 0;
    while (start < text.size()) {
        // Lines are split at LF and a CR before it is removed, so files with CR LF and with LF
        // line ends both read the same.
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        // Blank lines, and the comment lines below, leave the join as it was, so pieces may be
        // separated by them.
        if (first == std::string_view::npos)
            continue;
        line.remove_prefix(first);

        if (line.front() == ';')
            continue;
        if (line.front() == '[') {
            // The name runs to the first ] or, when there is none, to the end of the line; a
            // header also ends any join.
            const std::size_t close = line.find(']');
            const std::string_view name = line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            ini.SectionNamed(Trim(name));
            section = ini.index.at(Key(name));
            joinNext = 0;
            continue;
        }
        const std::size_t assign = line.find('=');
        // A line without = or before any section is skipped, and so is one with an empty tag or
        // value, without ending the join.
        if (assign == std::string_view::npos || section == kNone)
            continue;
        const std::string_view tag = Trim(line.substr(0, assign));
        const std::string_view raw = Trim(line.substr(assign + 1));
        if (tag.empty() || raw.empty())
            continue;
        // Only a value that begins with a double quote is unescaped; any other value is kept as
        // trimmed text.
        const bool quoted = raw.front() == '"';
        std::string value = quoted ? Unquote(raw) : std::string(raw);
        Section& into = ini.sections[section];

        const std::optional<Piece> piece = AsPiece(tag);
        // Piece 1 always starts a new item under the base tag; pieces 2, 3 and on are appended
        // only while they follow in order under the same base.
        if (piece && piece->number == 1) {
            Put(into, piece->base, std::move(value), quoted);
            joinKey = Key(piece->base);
            joinNext = 2;
        } else if (piece && joinNext != 0 && piece->number == joinNext &&
                   Key(piece->base) == joinKey) {
            // One quoted piece makes the whole a string: its text may hold any character.
            Item& joined = into.items[into.index.at(joinKey)];
            joined.value += value;
            joined.quoted = joined.quoted || quoted;
            ++joinNext;
        } else {
            // A piece out of order, such as Line0003 right after Line0001, is stored as an item
            // under its full tag and ends the join.
            Put(into, tag, std::move(value), quoted);
            joinNext = 0;
        }
    }
}

}  // namespace inifile
