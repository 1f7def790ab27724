/*
 * Turns the JSON resource file into a panel definition. ReadPanelDefinition reads the file, with a
 * size cap. ParsePanelDefinition checks the format name and version, then runs every panel through
 * ReadPanel and every control through ReadControl and ReadOwnFields. Those check each key against
 * the tables of allowed fields and data-type ranges. One Checker goes along the whole walk: it
 * holds the current location and keeps only the first failure as the message. Only the panel whose
 * resource number was asked for is handed back, but a failure in any panel fails the load.
 */
#include "platform/ui/resource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <set>
#include <string_view>

#include "platform/ui/ui.h"

namespace mirx::ui {

namespace {

// The top-level "format" must equal this text exactly.
constexpr const char* kFormatName = "mirx-uir";
// Any other version, older or newer, is refused.
constexpr int kFormatVersion = 1;
// A resource file is a few dozen kilobytes; anything far larger is not one.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// Limit on rows times columns for a table.
constexpr int kMaxTableCells = 100000;

using Fields = std::array<std::string_view, 9>;

// Keys allowed at the top level; any other key is refused.
constexpr std::string_view kTopFields[] = {"format", "version", "panels"};
// Keys allowed in a panel object.
constexpr std::string_view kPanelFields[] = {"resource", "name",  "title",   "top",
                                             "left",     "width", "height",  "callback",
                                             "visible",  "color", "controls"};
// Keys every control may carry; each kind adds its own in KindRow.fields.
constexpr std::string_view kControlFields[] = {
    "id",    "name",    "kind",      "label",     "top",      "left",
    "width", "height",  "callback",  "dimmed",    "visible",  "indicator",
    "onTop", "tooltip", "textColor", "backColor", "pointSize"};

// Which value a kind holds: numbers of a chosen data type, 0/1, text, or nothing.
enum class ValueClass { None, Typed, Binary, Text };

// One row per control kind: its file name, its kind, what value it holds and its extra keys.
struct KindRow {
    std::string_view name;
    Kind kind;
    ValueClass value;
    // A fixed array of nine entries; the unused ones are empty and Contains skips them.
    Fields fields;  // own fields besides the common ones
};

// FindKind, KindName and the allowed-field checks all read this table.
constexpr KindRow kKinds[] = {
    {"command_button", Kind::CommandButton, ValueClass::None, {}},
    {"toggle_button", Kind::ToggleButton, ValueClass::Binary, {"value", "onText", "offText"}},
    {"picture_button", Kind::PictureButton, ValueClass::None, {}},
    {"numeric",
     Kind::Numeric,
     ValueClass::Typed,
     {"dataType", "value", "min", "max", "increment", "precision"}},
    {"ring", Kind::Ring, ValueClass::Typed, {"dataType", "value", "items"}},
    {"slider",
     Kind::Slider,
     ValueClass::Typed,
     {"dataType", "value", "min", "max", "increment", "precision"}},
    {"radio_button", Kind::RadioButton, ValueClass::Binary, {"value"}},
    {"check_box", Kind::CheckBox, ValueClass::Binary, {"value"}},
    {"string", Kind::String, ValueClass::Text, {"dataType", "value", "maxLength"}},
    {"text_box", Kind::TextBox, ValueClass::Text, {"dataType", "value", "maxLength"}},
    {"text_message", Kind::TextMessage, ValueClass::Text, {"dataType", "value"}},
    {"led", Kind::Led, ValueClass::Binary, {"value", "onColor", "offColor"}},
    {"table", Kind::Table, ValueClass::None, {"rows", "columns"}},
    {"picture", Kind::Picture, ValueClass::None, {}},
    {"decoration", Kind::Decoration, ValueClass::None, {"color"}},
    {"graph",
     Kind::Graph,
     ValueClass::None,
     {"xMin", "xMax", "yMin", "yMax", "xLabel", "yLabel", "cursors"}},
    {"strip_chart",
     Kind::StripChart,
     ValueClass::None,
     {"yMin", "yMax", "traces", "pointsPerScreen"}},
};

// The range a typed value must lie in, by data type.
struct DataTypeRow {
    std::string_view name;
    DataType type;
    double min;
    double max;
};

// The string row has the range 0 to 0, and ReadDataType never gives it to a typed control.
constexpr DataTypeRow kDataTypes[] = {
    {"u16", DataType::U16, 0, 65535},
    {"int", DataType::Int, INT_MIN, INT_MAX},
    {"float", DataType::Float, -FLT_MAX, FLT_MAX},
    {"double", DataType::Double, -DBL_MAX, DBL_MAX},
    {"string", DataType::String, 0, 0},
};

// The kind name must match exactly, case included; an unknown name gives null.
const KindRow* FindKind(const QString& name) {
    for (const KindRow& row : kKinds) {
        if (name == QLatin1String(row.name.data(), static_cast<int>(row.name.size())))
            return &row;
    }
    return nullptr;
}

}  // namespace

// A kind missing from the table gives an empty string; the names are literals, so data() ends in a
// zero.
const char* KindName(Kind kind) {
    for (const KindRow& row : kKinds) {
        if (row.kind == kind)
            return row.name.data();
    }
    return "";
}

namespace {

template <typename List>
bool Contains(const List& list, const QString& key) {
    // Empty entries are skipped, so padding never matches an empty key.
    for (std::string_view f : list) {
        if (!f.empty() && key == QLatin1String(f.data(), static_cast<int>(f.size())))
            return true;
    }
    return false;
}

// Collects the first fault with where it is, so the message says which panel and control.
class Checker {
  public:
    // Only the first failure is kept, with the location current at that moment. The result is
    // always false, so callers can write return c.Fail(...).
    bool Fail(const std::string& what) {
        if (error_.empty())
            error_ = where_ + what;
        return false;
    }
    // Sets the location that prefixes later messages, for example "panel 3: control 7: ".
    void At(const std::string& where) { where_ = where; }
    const std::string& Error() const { return error_; }

    // The key must be in at least one of the given lists; the fold expression tests them in turn.
    bool Known(const QJsonObject& o, auto&&... lists) {
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!(Contains(lists, it.key()) || ...)) {
                return Fail("unknown field \"" + it.key().toStdString() + "\"");
            }
        }
        return true;
    }

    // A key that is missing but optional succeeds and leaves *out as it was. 3 and 3.0 pass, while
    // 2.5, text and values outside lo to hi fail.
    bool Int(const QJsonObject& o, const char* key, int* out, bool required, double lo, double hi) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return required ? Fail(std::string("missing \"") + key + "\"") : true;
        const double d = v.toDouble(NAN);
        if (!v.isDouble() || std::floor(d) != d || d < lo || d > hi) {
            return Fail(std::string("\"") + key + "\" must be a whole number from " +
                        std::to_string(static_cast<long long>(lo)) + " to " +
                        std::to_string(static_cast<long long>(hi)));
        }
        *out = static_cast<int>(d);
        return true;
    }

    // An absent colour leaves the optional empty; a present one must be a whole number from 0 to
    // 0xFFFFFF.
    bool Color(const QJsonObject& o, const char* key, std::optional<int>* out) {
        if (!o.contains(QLatin1String(key)))
            return true;
        int c = 0;
        if (!Int(o, key, &c, true, 0, 0xFFFFFF))
            return false;
        *out = c;
        return true;
    }

    // Any JSON number is accepted here, with no range check.
    bool Number(const QJsonObject& o, const char* key, double* out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isDouble())
            return Fail(std::string("\"") + key + "\" must be a number");
        *out = v.toDouble();
        return true;
    }

    // Accepts true and false, and also the numbers 0 and 1.
    bool Bool(const QJsonObject& o, const char* key, bool* out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (v.isBool()) {
            *out = v.toBool();
        } else if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1)) {
            *out = v.toDouble() != 0;
        } else {
            return Fail(std::string("\"") + key + "\" must be true or false");
        }
        return true;
    }

    // Only JSON strings are accepted; a number is not turned into text.
    bool Text(const QJsonObject& o, const char* key, std::string* out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isString())
            return Fail(std::string("\"") + key + "\" must be a text");
        *out = v.toString().toStdString();
        return true;
    }

  private:
    std::string where_;
    std::string error_;
};

// The data type follows from the value class. Text kinds are string, binary kinds int, kinds
// without a value none, and only typed kinds read the "dataType" key.
bool ReadDataType(Checker& c, const QJsonObject& o, ValueClass value,
                  ControlDefinition* definition) {
    if (value == ValueClass::Text) {
        definition->dataType = DataType::String;
        std::string name = "string";
        if (!c.Text(o, "dataType", &name))
            return false;
        // True when the name is "string"; otherwise Fail records the message and returns false.
        return name == "string" || c.Fail("\"dataType\" of a text control must be \"string\"");
    }
    if (value == ValueClass::Binary) {
        definition->dataType = DataType::Int;
        return true;
    }
    if (value == ValueClass::None) {
        definition->dataType = DataType::None;
        return true;
    }
    // A typed control that gives no "dataType" is an int.
    std::string name = "int";
    if (!c.Text(o, "dataType", &name))
        return false;
    for (const DataTypeRow& row : kDataTypes) {
        // "string" is refused for a typed control even though it is in the table.
        if (name == row.name && row.type != DataType::String) {
            definition->dataType = row.type;
            return true;
        }
    }
    return c.Fail("\"dataType\" must be \"u16\", \"int\", \"float\" or \"double\"");
}

// A type missing from the table falls back to the int row.
const DataTypeRow& RowOf(DataType type) {
    for (const DataTypeRow& row : kDataTypes) {
        if (row.type == type)
            return row;
    }
    return kDataTypes[1];
}

// An absent key succeeds and leaves *out unchanged.
bool ReadTypedValue(Checker& c, const QJsonObject& o, const char* key, DataType type, double* out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isDouble())
        return c.Fail(std::string("\"") + key + "\" must be a number");
    const double d = v.toDouble();
    const DataTypeRow& row = RowOf(type);
    const bool whole = type == DataType::U16 || type == DataType::Int;
    // u16 and int reject fractions, and all types check the range: 70000 fails for u16, and 1e39
    // fails for float.
    if ((whole && std::floor(d) != d) || d < row.min || d > row.max) {
        return c.Fail(std::string("\"") + key + "\" does not fit data type \"" +
                      std::string(row.name) + "\"");
    }
    *out = d;
    return true;
}

// Each item needs a "value", checked against the data type already set; "label" is optional.
bool ReadItems(Checker& c, const QJsonObject& o, ControlDefinition* definition) {
    const QJsonValue v = o.value(QLatin1String("items"));
    if (v.isUndefined())
        return true;
    if (!v.isArray())
        return c.Fail("\"items\" must be a list");
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isObject())
            return c.Fail("every item must be an object");
        const QJsonObject io = item.toObject();
        constexpr std::string_view kItemFields[] = {"label", "value"};
        if (!c.Known(io, kItemFields))
            return false;
        RingItem ring;
        if (!c.Text(io, "label", &ring.label))
            return false;
        if (!io.contains(QLatin1String("value")))
            return c.Fail("an item without \"value\"");
        if (!ReadTypedValue(c, io, "value", definition->dataType, &ring.value))
            return false;
        definition->items.push_back(ring);
    }
    return true;
}

// The data type is read first, because min, max, value and items are all checked against it.
bool ReadOwnFields(Checker& c, const QJsonObject& o, const KindRow& row, ControlDefinition* s) {
    if (!ReadDataType(c, o, row.value, s))
        return false;
    switch (row.value) {
        case ValueClass::Typed:
            // A bound is stored only when its key is present; otherwise it stays as it was.
            for (auto [key, bound] : {std::pair{"min", &s->min}, std::pair{"max", &s->max}}) {
                double d = 0;
                if (!ReadTypedValue(c, o, key, s->dataType, &d))
                    return false;
                if (o.contains(QLatin1String(key)))
                    *bound = d;
            }
            // The order of the bounds is checked only when both are set.
            if (s->min && s->max && *s->min > *s->max) {
                return c.Fail("\"min\" lies above \"max\"");
            }
            // The value is checked against the data type's range.
            if (!ReadTypedValue(c, o, "value", s->dataType, &s->number))
                return false;
            break;
        case ValueClass::Binary: {
            bool on = false;
            if (!c.Bool(o, "value", &on))
                return false;
            s->number = on ? 1 : 0;
            break;
        }
        case ValueClass::Text:
            if (!c.Text(o, "value", &s->text))
                return false;
            break;
        case ValueClass::None:
            break;
    }
    // Read for every kind; keys a kind may not carry were already refused by Known, so absent keys
    // keep their defaults.
    if (!c.Number(o, "increment", &s->increment))
        return false;
    // The test also runs when the key is absent, on the value already in the definition.
    if (!(s->increment > 0))
        return c.Fail("\"increment\" must be above 0");
    if (!c.Int(o, "precision", &s->precision, false, 0, 15))
        return false;
    if (!ReadItems(c, o, s))
        return false;
    if (!c.Text(o, "onText", &s->onText) || !c.Text(o, "offText", &s->offText))
        return false;
    if (!c.Int(o, "maxLength", &s->maxLength, false, 0, 1 << 20))
        return false;
    if (!c.Color(o, "onColor", &s->onColor) || !c.Color(o, "offColor", &s->offColor) ||
        !c.Color(o, "color", &s->color)) {
        return false;
    }
    if (!c.Int(o, "rows", &s->rows, false, 1, 10000) ||
        !c.Int(o, "columns", &s->columns, false, 1, 10000)) {
        return false;
    }
    // Both factors are at most 10000, so the product fits in an int; 400 by 300 (120000 cells)
    // fails.
    if (s->rows * s->columns > kMaxTableCells)
        return c.Fail("a table of too many cells");
    if (!c.Number(o, "xMin", &s->xMin) || !c.Number(o, "xMax", &s->xMax) ||
        !c.Number(o, "yMin", &s->yMin) || !c.Number(o, "yMax", &s->yMax)) {
        return false;
    }
    if (!c.Text(o, "xLabel", &s->xLabel) || !c.Text(o, "yLabel", &s->yLabel))
        return false;
    if (!c.Int(o, "cursors", &s->cursors, false, 0, 3))
        return false;
    if (!c.Int(o, "traces", &s->traces, false, 1, kMaxStripTraces))
        return false;
    if (!c.Int(o, "pointsPerScreen", &s->pointsPerScreen, false, 1, 100000))
        return false;
    return true;
}

// The kind is read first, because it decides which extra keys are allowed.
bool ReadControl(Checker& c, const QJsonObject& o, ControlDefinition* s) {
    const QJsonValue kind = o.value(QLatin1String("kind"));
    if (!kind.isString())
        return c.Fail("missing \"kind\"");
    const KindRow* row = FindKind(kind.toString());
    if (!row)
        return c.Fail("unknown kind \"" + kind.toString().toStdString() + "\"");
    s->kind = row->kind;
    if (!c.Known(o, kControlFields, row->fields))
        return false;
    // Control ids start at 1.
    if (!c.Int(o, "id", &s->id, true, 1, INT_MAX))
        return false;
    if (!c.Text(o, "name", &s->name) || !c.Text(o, "label", &s->label))
        return false;
    if (!c.Int(o, "top", &s->top, true, -kMaxCoordinate, kMaxCoordinate) ||
        !c.Int(o, "left", &s->left, true, -kMaxCoordinate, kMaxCoordinate) ||
        !c.Int(o, "width", &s->width, true, 0, kMaxCoordinate) ||
        !c.Int(o, "height", &s->height, true, 0, kMaxCoordinate)) {
        return false;
    }
    if (!c.Text(o, "callback", &s->callback) || !c.Text(o, "tooltip", &s->tooltip))
        return false;
    if (!c.Bool(o, "dimmed", &s->dimmed) || !c.Bool(o, "visible", &s->visible) ||
        !c.Bool(o, "indicator", &s->indicator) || !c.Bool(o, "onTop", &s->onTop)) {
        return false;
    }
    if (!c.Color(o, "textColor", &s->textColor) || !c.Color(o, "backColor", &s->backColor)) {
        return false;
    }
    // The point size is stored only when given, so an absent one leaves it unset.
    if (o.contains(QLatin1String("pointSize"))) {
        int size = 0;
        if (!c.Int(o, "pointSize", &size, true, 1, 200))
            return false;
        s->pointSize = size;
    }
    return ReadOwnFields(c, o, *row, s);
}

// The resource number was read by the caller, which also set the location.
bool ReadPanel(Checker& c, const QJsonObject& o, PanelDefinition* p) {
    if (!c.Known(o, kPanelFields))
        return false;
    if (!c.Text(o, "name", &p->name) || !c.Text(o, "title", &p->title))
        return false;
    if (!c.Int(o, "top", &p->top, true, -kMaxCoordinate, kMaxCoordinate) ||
        !c.Int(o, "left", &p->left, true, -kMaxCoordinate, kMaxCoordinate) ||
        !c.Int(o, "width", &p->width, true, 1, kMaxCoordinate) ||
        !c.Int(o, "height", &p->height, true, 1, kMaxCoordinate)) {
        return false;
    }
    if (!c.Text(o, "callback", &p->callback) || !c.Bool(o, "visible", &p->visible) ||
        !c.Color(o, "color", &p->color)) {
        return false;
    }
    const QJsonValue controls = o.value(QLatin1String("controls"));
    if (controls.isUndefined())
        return true;
    if (!controls.isArray())
        return c.Fail("\"controls\" must be a list");
    std::set<int> ids;
    const std::string panelWhere = "panel " + std::to_string(p->resource) + ": ";
    int index = 0;
    for (const QJsonValue& v : controls.toArray()) {
        // The control is placed by its position in the list until its id is read, and by its id
        // after that.
        c.At(panelWhere + "control #" + std::to_string(index++) + ": ");
        if (!v.isObject())
            return c.Fail("every control must be an object");
        ControlDefinition definition;
        if (!ReadControl(c, v.toObject(), &definition))
            return false;
        c.At(panelWhere + "control " + std::to_string(definition.id) + ": ");
        // Ids must be unique within a panel; different panels may reuse them.
        if (!ids.insert(definition.id).second)
            return c.Fail("duplicate control id");
        p->controls.push_back(std::move(definition));
    }
    return true;
}

}  // namespace

// A name with a directory part is returned unchanged. A bare name is looked for beside the
// executable and is returned unchanged when not found there.
std::string ResolveResourcePath(const std::string& fileName) {
    const QString name = QString::fromStdString(fileName);
    if (QFileInfo(name).isAbsolute() || name.contains(QLatin1Char('/')))
        return fileName;
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (QFileInfo::exists(beside))
            return beside.toStdString();
    }
    return fileName;
}

int ParsePanelDefinition(const std::string& json, int resourceId, PanelDefinition* definition,
                         std::string* error) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    Checker c;
    // On failure this copies the Checker's first message to error, if one was given, and returns
    // the code.
    auto fail = [&](int code) {
        if (error)
            *error = c.Error();
        return code;
    };
    if (parseError.error != QJsonParseError::NoError) {
        c.Fail("not JSON: " + parseError.errorString().toStdString() + " at byte " +
               std::to_string(parseError.offset));
        return fail(UIE_BAD_FILE_FORMAT);
    }
    if (!doc.isObject()) {
        c.Fail("not a resource file (no object at the top)");
        return fail(UIE_BAD_FILE_FORMAT);
    }
    const QJsonObject top = doc.object();
    if (!c.Known(top, kTopFields))
        return fail(UIE_BAD_FILE_FORMAT);
    // A missing format reads as empty text and fails the same way as a wrong one.
    if (top.value(QLatin1String("format")).toString() != QLatin1String(kFormatName)) {
        c.Fail(std::string("\"format\" must be \"") + kFormatName + "\"");
        return fail(UIE_BAD_FILE_FORMAT);
    }
    int version = 0;
    if (!c.Int(top, "version", &version, true, 0, INT_MAX))
        return fail(UIE_BAD_FILE_FORMAT);
    if (version != kFormatVersion) {
        c.Fail("version " + std::to_string(version) + " is not known");
        return fail(UIE_BAD_FILE_FORMAT);
    }
    const QJsonValue panels = top.value(QLatin1String("panels"));
    if (!panels.isArray()) {
        c.Fail("\"panels\" must be a list");
        return fail(UIE_BAD_FILE_FORMAT);
    }
    // Every panel is checked, not only the one asked for: a file with a fault anywhere is
    // refused the same way on every load.
    std::set<int> resources;
    bool found = false;
    int index = 0;
    for (const QJsonValue& v : panels.toArray()) {
        c.At("panel #" + std::to_string(index++) + ": ");
        if (!v.isObject()) {
            c.Fail("every panel must be an object");
            return fail(UIE_BAD_FILE_FORMAT);
        }
        const QJsonObject po = v.toObject();
        PanelDefinition p;
        // The resource number is read before the rest, so later messages can name the panel by it.
        if (!c.Int(po, "resource", &p.resource, true, 1, INT_MAX))
            return fail(UIE_BAD_FILE_FORMAT);
        c.At("panel " + std::to_string(p.resource) + ": ");
        if (!resources.insert(p.resource).second) {
            c.Fail("duplicate resource number");
            return fail(UIE_BAD_FILE_FORMAT);
        }
        if (!ReadPanel(c, po, &p))
            return fail(UIE_BAD_FILE_FORMAT);
        // The matching panel is moved out, but the loop goes on so the panels after it are checked
        // too.
        if (p.resource == resourceId) {
            *definition = std::move(p);
            found = true;
        }
    }
    if (!found) {
        // This message names no panel location.
        c.At("");
        c.Fail("no panel with resource number " + std::to_string(resourceId));
        return fail(UIE_RESOURCE_NOT_FOUND);
    }
    // On success the error text is emptied.
    if (error)
        error->clear();
    return 0;
}

int ReadPanelDefinition(const std::string& path, int resourceId, PanelDefinition* definition,
                        std::string* error) {
    QFile file(QString::fromStdString(path));
    // A missing file and one that cannot be opened both give UIE_FILE_NOT_FOUND.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + ": cannot be opened";
        return UIE_FILE_NOT_FOUND;
    }
    // The size is checked before reading, so an oversized file is never read into memory.
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = path + ": too large for a resource file";
        return UIE_BAD_FILE_FORMAT;
    }
    const QByteArray bytes = file.readAll();
    std::string why;
    const int r = ParsePanelDefinition(bytes.toStdString(), resourceId, definition, &why);
    if (error)
        *error = r < 0 ? path + ": " + why : std::string();
    return r;
}

}  // namespace mirx::ui
