// LoadPanel: faults refused with the right code and nothing built; panels built as the file
// says, children inside their parent.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// A single command button with id 2 whose callback is "Record". Loads of files built from it
// succeed throughout this file, so that name is one the loader accepts for a control.
constexpr const char* kButton =
    R"({"id": 2, "name": "B", "kind": "command_button", "label": "Go",
        "top": 10, "left": 10, "width": 60, "height": 24, "callback": "Record"})";

// Replaces only the first occurrence, and returns the text unchanged when from is absent. A
// refusal case whose from is missing would therefore load cleanly and fail, so each from must
// occur in the text.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// One refusal case: the file text to write, the resource to ask for, the code LoadPanel must
// return, and a substring that LoadPanelErrorText must contain.
struct RefusedCase {
    const char* name;
    std::string file;  // empty: no file at all
    int resource;
    int expected;
    const char* why;  // a piece of LoadPanelErrorText()
};

// Every case is built from this good file, and most of them load it as resource 1, so each case
// differs from a successful load by a single fault.
const std::string kGood = PanelFile({kButton});

// The "]}]}" replacements match the end of the file text and insert a second panel after the
// first. In FaultInAnotherPanel only resource 1 is asked for, yet the fault in resource 2 still
// refuses the load, so the whole file is checked before anything is built.
std::vector<RefusedCase> RefusedCases() {
    return {
        {"MissingFile", "", 1, UIE_FILE_NOT_FOUND, "cannot be opened"},
        {"UnknownResource", kGood, 7, UIE_RESOURCE_NOT_FOUND, "resource number 7"},
        {"TruncatedJson", kGood.substr(0, kGood.size() / 2), 1, UIE_BAD_FILE_FORMAT, "not JSON"},
        {"NotAnObject", "[1, 2, 3]", 1, UIE_BAD_FILE_FORMAT, "no object"},
        {"WrongFormatName", Replace(kGood, "mirx-uir", "other"), 1, UIE_BAD_FILE_FORMAT, "format"},
        {"UnknownVersion", Replace(kGood, "\"version\": 1", "\"version\": 2"), 1,
         UIE_BAD_FILE_FORMAT, "version 2"},
        {"UnknownKind", Replace(kGood, "command_button", "rocket"), 1, UIE_BAD_FILE_FORMAT,
         "unknown kind \"rocket\""},
        {"UnknownControlField", Replace(kGood, "\"label\"", "\"colour\": 1, \"label\""), 1,
         UIE_BAD_FILE_FORMAT, "unknown field \"colour\""},
        {"FieldOfAnotherKind", Replace(kGood, "\"label\"", "\"items\": [], \"label\""), 1,
         UIE_BAD_FILE_FORMAT, "unknown field \"items\""},
        {"UnknownPanelField", PanelFile({kButton}, 1, R"(, "size": 3)"), 1, UIE_BAD_FILE_FORMAT,
         "unknown field \"size\""},
        {"DuplicateControlId", PanelFile({kButton, kButton}), 1, UIE_BAD_FILE_FORMAT,
         "duplicate control id"},
        {"DuplicateResource",
         Replace(PanelFile({kButton}), "]}]}",
                 "]}, {\"resource\": 1, \"top\": 0, \"left\": 0, "
                 "\"width\": 9, \"height\": 9}]}"),
         1, UIE_BAD_FILE_FORMAT, "duplicate resource"},
        {"FaultInAnotherPanel",
         Replace(PanelFile({kButton}), "]}]}",
                 "]}, {\"resource\": 2, \"top\": 0, \"left\": 0, "
                 "\"width\": 9, \"height\": 9, \"x\": 1}]}"),
         1, UIE_BAD_FILE_FORMAT, "unknown field \"x\""},
        {"MissingGeometry", Replace(kGood, "\"width\": 60,", ""), 1, UIE_BAD_FILE_FORMAT,
         "missing \"width\""},
        {"ValueOutsideDataType",
         PanelFile({R"({"id": 3, "kind": "numeric", "top": 1, "left": 1, "width": 9, "height": 9,
                        "dataType": "u16", "value": 70000})"}),
         1, UIE_BAD_FILE_FORMAT, "does not fit"},
        {"MinAboveMax",
         PanelFile({R"({"id": 3, "kind": "numeric", "top": 1, "left": 1, "width": 9, "height": 9,
                        "min": 5, "max": 1})"}),
         1, UIE_BAD_FILE_FORMAT, "\"min\" lies above \"max\""},
        {"TextWhereNumberBelongs", Replace(kGood, "\"top\": 10", "\"top\": \"10\""), 1,
         UIE_BAD_FILE_FORMAT, "\"top\""},
        {"UnregisteredControlCallback", Replace(kGood, "\"Record\"", "\"Nobody\""), 1,
         UIE_UNKNOWN_CALLBACK, "\"Nobody\" is not registered"},
        {"UnregisteredPanelCallback", PanelFile({kButton}, 1, R"(, "callback": "NoPanel")"), 1,
         UIE_UNKNOWN_CALLBACK, "\"NoPanel\" is not registered"},
        {"PanelCallbackNameOnControl", Replace(kGood, "\"Record\"", "\"RecordPanel\""), 1,
         UIE_UNKNOWN_CALLBACK, "\"RecordPanel\" is not registered"},
    };
}

// The fixture runs once per RefusedCase, with that case as its parameter.
class LoadPanelRefuses : public UiTest, public ::testing::WithParamInterface<RefusedCase> {};

// An empty file field means no file is written, so absent.uir does not exist in dir_.
TEST_P(LoadPanelRefuses, WithItsCodeAndBuildsNothing) {
    const RefusedCase& c = GetParam();
    const std::string path =
        c.file.empty() ? dir_.filePath("absent.uir").toStdString() : Write("case.uir", c.file);
    // Counting every widget in the application before and after shows that a refused load left
    // nothing half built. This matters in cases such as DuplicateControlId, where the first button
    // is itself valid.
    const auto widgetsBefore = QApplication::allWidgets().size();

    EXPECT_EQ(LoadPanel(0, path.c_str(), c.resource), c.expected);
    EXPECT_NE(std::string(LoadPanelErrorText()).find(c.why), std::string::npos)
        << LoadPanelErrorText();
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);

    // The next good load works and clears the message.
    const int good = Load(kGood);
    EXPECT_GT(good, 0);
    EXPECT_STREQ(LoadPanelErrorText(), "");
}

// The test names are taken from the cases' name fields, so those must be unique and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Faults, LoadPanelRefuses, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using LoadPanelTest = UiTest;

// 12345 is a handle that no load in this test gave out, so it names no parent panel.
TEST_F(LoadPanelTest, RefusesAParentThatDoesNotExist) {
    const std::string path = Write("p.uir", kGood);
    EXPECT_EQ(LoadPanel(12345, path.c_str(), 1), UIE_INVALID_PANEL);
}

// Loading the same file twice builds two separate panels, each with its own control widgets.
TEST_F(LoadPanelTest, GivesEachLoadItsOwnHandleAboveZero) {
    const int a = Load(kGood);
    const int b = Load(kGood);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(ui_inspect::ControlWidget(a, 2), ui_inspect::ControlWidget(b, 2));
}

// QRect takes left, top, width, height, so QRect(40, 30, 500, 400) means left 40 and top 30 as
// written in the panel file. A top-level panel is built as a hidden window, and only DisplayPanel
// and HidePanel change that.
TEST_F(LoadPanelTest, BuildsTopLevelPanelsAsHiddenWindowsWithTitleAndPlace) {
    const int p = Load(kGood);
    QWidget* w = ui_inspect::PanelWidget(p);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_FALSE(w->isVisible());  // shown only by DisplayPanel
    EXPECT_EQ(w->windowTitle().toStdString(), "Test panel");
    EXPECT_EQ(w->geometry(), QRect(40, 30, 500, 400));

    QWidget* b = ui_inspect::ControlWidget(p, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->parentWidget(), w);
    EXPECT_EQ(b->geometry(), QRect(10, 10, 60, 24));

    ASSERT_EQ(DisplayPanel(p), 0);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(HidePanel(p), 0);
    EXPECT_FALSE(w->isVisible());
}

// The child's file says top 105 and left 8, which appears as QRect(8, 105, ...). Given a parent
// handle, the panel becomes a widget inside the parent panel's widget instead of a window of its
// own.
TEST_F(LoadPanelTest, EmbedsChildPanelsInTheirParentAndDiscardsThemWithIt) {
    const int parent = Load(kGood);
    const int child = Load(
        R"({"format": "mirx-uir", "version": 1, "panels": [{"resource": 5, "title": "Child",
            "top": 105, "left": 8, "width": 300, "height": 200, "controls": []}]})",
        5, parent);
    ASSERT_GT(child, 0);
    QPointer<QWidget> c = ui_inspect::PanelWidget(child);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->isWindow());
    EXPECT_EQ(c->parentWidget(), ui_inspect::PanelWidget(parent));
    EXPECT_EQ(c->geometry(), QRect(8, 105, 300, 200));

    // SetPanelPos takes top and then left, as the attributes read back show.
    ASSERT_EQ(SetPanelPos(child, 20, 30), 0);
    int top = 0;
    int left = 0;
    GetPanelAttribute(child, ATTR_TOP, &top);
    GetPanelAttribute(child, ATTR_LEFT, &left);
    EXPECT_EQ(top, 20);
    EXPECT_EQ(left, 30);

    // Discarding the parent destroys the child's widget with it, which the QPointer turning null
    // shows. The child's handle stops finding a panel too, and a second discard of the parent is
    // refused.
    ASSERT_EQ(DiscardPanel(parent), 0);
    Forget(parent);
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(GetPanelAttribute(child, ATTR_TOP, &top), UIE_INVALID_PANEL);
    EXPECT_EQ(DiscardPanel(parent), UIE_INVALID_PANEL);
}

// Captureless lambdas convert to plain function pointers, which lets kGoneCalls be a constexpr
// table of named calls.
struct GoneCall {
    const char* name;
    int (*call)(int panel);
};

// Calls a program may still make on a panel it discarded.
// clang-format off
constexpr GoneCall kGoneCalls[] = {
    {"GetPanelAttribute", [](int p) { int top = 0; return GetPanelAttribute(p, ATTR_TOP, &top); }},
    {"SetPanelPos",       [](int p) { return SetPanelPos(p, 20, 30); }},
    {"DisplayPanel",      [](int p) { return DisplayPanel(p); }},
    {"SetCtrlVal",        [](int p) { return SetCtrlVal(p, 2, 1); }},
    {"GetCtrlVal",        [](int p) { int v = 0; return GetCtrlVal(p, 2, &v); }},
    {"SetCtrlAttribute",  [](int p) { return SetCtrlAttribute(p, 2, ATTR_DIMMED, 1); }},
    {"DiscardPanel",      [](int p) { return DiscardPanel(p); }},
};
// clang-format on

// The first call on the handle that does not say the panel is gone, with what it said; empty
// when every call says so. Calls after one that found something would act on whatever lies
// where the panel was.
std::string FoundBy(int panel) {
    // The calls run in table order and stop at the first one that does not report
    // UIE_INVALID_PANEL. DiscardPanel is last, so it runs only when every earlier call has already
    // found nothing.
    for (const GoneCall& c : kGoneCalls) {
        if (const int r = c.call(panel); r != UIE_INVALID_PANEL)
            return std::string(c.name) + " on panel " + std::to_string(panel) + " gave " +
                   std::to_string(r);
    }
    return "";
}

// The callback has a fixed signature and cannot capture anything, so the child's handle reaches
// it, and its finding comes back, through these globals.
int childOfDiscarded = 0;
std::string foundInCallback;

// As a program's close button does. The panel's window, and its child's, are deleted only once
// the callback has returned, and their handles find nothing already.
int DiscardOwnPanel(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    DiscardPanel(panel);
    foundInCallback = FoundBy(panel);
    if (foundInCallback.empty())
        foundInCallback = FoundBy(childOfDiscarded);
    return 0;
}

// Handles are not given out again: a discarded panel's handle finds nothing, at once, and also
// once panels loaded later have taken the place it took.
TEST_F(LoadPanelTest, ADiscardedPanelsHandleFindsNothingThenOrAfterOthersAreLoaded) {
    // Each later load also gets a child panel, so that both kinds of handle have a chance to land
    // where the discarded ones were.
    constexpr int kLoadsAfter = 4;
    RegisterCtrlCallback("DiscardOwnPanel", DiscardOwnPanel);
    const std::string closing = Replace(kGood, "\"Record\"", "\"DiscardOwnPanel\"");
    const std::string childFile = PanelFile({}, 5);
    const int panel = Load(closing);
    QPointer<QWidget> window = ui_inspect::PanelWidget(panel);
    childOfDiscarded = Load(childFile, 5, panel);
    ASSERT_GT(childOfDiscarded, 0);
    // Setting foundInCallback to "not called" makes an unchanged value show that the callback
    // never ran, rather than passing as an empty result.
    foundInCallback = "not called";
    // Raising a commit on button 2 runs DiscardOwnPanel, because the closing file registers that
    // name as the button's callback.
    ASSERT_TRUE(ui_inspect::RaiseControlEvent(panel, 2, EVENT_COMMIT));
    Forget(panel);
    ASSERT_EQ(foundInCallback, "") << "in the callback that discarded it";

    // Posted deferred deletes are flushed so the discarded window is really destroyed before the
    // later loads begin.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
    for (int load = 1; load <= kLoadsAfter; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        const int later = Load(kGood);
        ASSERT_GT(later, 0);
        ASSERT_GT(Load(childFile, 5, later), 0);
        // The later panels must get new handles, and the old handles must still find nothing while
        // those panels exist.
        for (int gone : {panel, childOfDiscarded}) {
            EXPECT_NE(later, gone);
            ASSERT_EQ(FoundBy(gone), "");
        }
        int top = 0;
        // The later panel answers a call normally, so the empty results from FoundBy come from the
        // handles being gone and not from the calls failing.
        EXPECT_EQ(GetPanelAttribute(later, ATTR_TOP, &top), 0);
    }
}

// One control of each kind the file format knows, with ids 1 to 17, each built into its own
// widget.
TEST_F(LoadPanelTest, BuildsEveryKindOfTheFormat) {
    const std::vector<std::string> controls = {
        R"({"id": 1, "kind": "command_button", "top": 20, "left": 5, "width": 50, "height": 20})",
        R"({"id": 2, "kind": "toggle_button", "top": 20, "left": 60, "width": 50, "height": 20,
            "value": 1, "onText": "ON", "offText": "OFF"})",
        R"({"id": 3, "kind": "picture_button", "top": 20, "left": 115, "width": 50, "height": 20})",
        R"({"id": 4, "kind": "numeric", "label": "N", "top": 60, "left": 5, "width": 60,
            "height": 20, "dataType": "double", "min": -1, "max": 1, "increment": 0.1,
            "precision": 2, "value": 0.5})",
        R"({"id": 5, "kind": "ring", "label": "R", "top": 60, "left": 70, "width": 60,
            "height": 20, "dataType": "u16", "value": 2,
            "items": [{"label": "one", "value": 1}, {"label": "two", "value": 2}]})",
        R"({"id": 6, "kind": "slider", "label": "S", "top": 60, "left": 140, "width": 90,
            "height": 30, "dataType": "int", "min": 0, "max": 100, "value": 40})",
        R"({"id": 7, "kind": "radio_button", "label": "r", "top": 100, "left": 5, "width": 50,
            "height": 18, "value": 1})",
        R"({"id": 8, "kind": "check_box", "label": "c", "top": 100, "left": 60, "width": 50,
            "height": 18, "value": true})",
        R"({"id": 9, "kind": "string", "label": "s", "top": 140, "left": 5, "width": 90,
            "height": 20, "dataType": "string", "value": "abc", "maxLength": 10})",
        R"({"id": 10, "kind": "text_box", "label": "t", "top": 140, "left": 100, "width": 90,
            "height": 40, "value": "a\nb"})",
        R"({"id": 11, "kind": "text_message", "top": 190, "left": 5, "width": 90, "height": 16,
            "value": "hello", "textColor": 255, "backColor": 16777215, "pointSize": 12})",
        R"({"id": 12, "kind": "led", "label": "L", "top": 220, "left": 5, "width": 16,
            "height": 16, "value": 1, "onColor": 65280, "offColor": 0})",
        R"({"id": 13, "kind": "table", "label": "T", "top": 260, "left": 5, "width": 200,
            "height": 60, "rows": 2, "columns": 3})",
        R"({"id": 14, "kind": "picture", "top": 220, "left": 60, "width": 30, "height": 30})",
        R"({"id": 15, "kind": "decoration", "top": 220, "left": 100, "width": 30, "height": 30,
            "color": 16711680})",
        R"({"id": 16, "kind": "graph", "label": "G", "top": 20, "left": 240, "width": 200,
            "height": 120, "xMin": 1, "xMax": 4096, "yMin": 0, "yMax": 1, "xLabel": "x",
            "yLabel": "y", "cursors": 3})",
        R"({"id": 17, "kind": "strip_chart", "label": "C", "top": 160, "left": 240, "width": 200,
            "height": 120, "yMin": 0, "yMax": 4096, "traces": 6, "pointsPerScreen": 101,
            "tooltip": "chart", "dimmed": true, "indicator": true})",
    };
    const int p = Load(PanelFile(controls));
    for (int id = 1; id <= 17; ++id)
        EXPECT_NE(ui_inspect::ControlWidget(p, id), nullptr) << id;

    // What each control holds from the file.
    struct IntRow {
        // Integer-valued controls are read through a long long. For the check box, JSON true comes
        // back as 1.
        int id;
        long long value;
    };
    for (const IntRow r :
         {IntRow{2, 1}, IntRow{5, 2}, IntRow{6, 40}, IntRow{8, 1}, IntRow{12, 1}}) {
        long long i = -1;
        EXPECT_EQ(GetCtrlVal(p, r.id, &i), 0) << "control " << r.id;
        EXPECT_EQ(i, r.value) << "control " << r.id;
    }
    double d = 0;
    EXPECT_EQ(GetCtrlVal(p, 4, &d), 0);
    EXPECT_DOUBLE_EQ(d, 0.5);
    struct TextRow {
        int id;
        const char* value;
    };
    for (const TextRow r : {TextRow{9, "abc"}, TextRow{10, "a\nb"}}) {
        std::string s;
        EXPECT_EQ(GetCtrlVal(p, r.id, &s), 0) << "control " << r.id;
        EXPECT_EQ(s, r.value) << "control " << r.id;
    }
    // File fields map onto attributes here: textColor 255 is read as ATTR_TEXT_COLOR, the
    // decoration's "color" 16711680 (0xFF0000) as ATTR_FRAME_COLOR, and "dimmed": true as 1.
    struct AttributeRow {
        int id;
        int attribute;
        int value;
    };
    // clang-format off
    const AttributeRow attributes[] = {
        {11, ATTR_TEXT_COLOR, 255},
        {11, ATTR_TEXT_POINT_SIZE, 12},
        {15, ATTR_FRAME_COLOR, 0xFF0000},
        {17, ATTR_NUM_TRACES, 6},
        {17, ATTR_DIMMED, 1},
    };
    // clang-format on
    for (const AttributeRow& r : attributes) {
        int v = -1;
        EXPECT_EQ(GetCtrlAttribute(p, r.id, r.attribute, &v), 0)
            << "control " << r.id << " attribute " << r.attribute;
        EXPECT_EQ(v, r.value) << "control " << r.id << " attribute " << r.attribute;
    }
    std::string s;
    EXPECT_EQ(GetCtrlAttribute(p, 17, ATTR_TOOLTIP_TEXT, &s), 0);
    EXPECT_EQ(s, "chart");
    EXPECT_EQ(ui_inspect::Axis(p, 16, VAL_XAXIS).max, 4096);
}

// A file name without a directory is resolved against the current directory.
TEST_F(LoadPanelTest, FindsABareFileNameInTheWorkingDirectory) {
    Write("bare.uir", kGood);
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const int p = LoadPanel(0, "bare.uir", 1);
    // The old directory is restored before the check, so a failed load does not leave later tests
    // running in dir_.
    QDir::setCurrent(old);
    EXPECT_GT(p, 0) << LoadPanelErrorText();
    // Only a successful load is recorded in panels_.
    if (p > 0)
        panels_.push_back(p);
}

// The programs' own resource files load whole once their callback names are known.
TEST_F(LoadPanelTest, LoadsEveryPanelOfTheProgramsResourceFiles) {
    // Resource files that cannot be opened are passed over, and the test skips only when none
    // could be opened.
    const QDir source(QStringLiteral(MIRX_SOURCE_DIR));
    int files = 0;
    for (const char* name : {"scope/MIRX-Scope-V324.uir", "loader/QuilletV41.uir"}) {
        QFile f(source.filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ++files;
        const QJsonObject top = QJsonDocument::fromJson(f.readAll()).object();
        for (const QJsonValue& panel : top.value("panels").toArray()) {
            const QJsonObject po = panel.toObject();
            // Every callback name a panel or control uses is registered before any load, since
            // LoadPanel refuses names it does not know.
            if (po.contains("callback")) {
                RegisterPanelCallback(po.value("callback").toString().toStdString().c_str(),
                                      RecordPanel);
            }
            for (const QJsonValue& c : po.value("controls").toArray()) {
                const QString cb = c.toObject().value("callback").toString();
                if (!cb.isEmpty())
                    RegisterCtrlCallback(cb.toStdString().c_str(), RecordCtrl);
            }
        }
        // parent stays 0 until the first panel loads, and that panel becomes the one the file's
        // other panels are loaded into. If the first load fails, the next panel that loads becomes
        // the top-level one instead.
        int parent = 0;
        for (const QJsonValue& panel : top.value("panels").toArray()) {
            const int resource = panel.toObject().value("resource").toInt();
            const std::string path = f.fileName().toStdString();
            const int h = LoadPanel(parent, path.c_str(), resource);
            EXPECT_GT(h, 0) << name << " panel " << resource << ": " << LoadPanelErrorText();
            if (h > 0 && parent == 0) {
                panels_.push_back(h);
                parent = h;  // the others go inside the first, as the programs load them
            }
        }
    }
    if (files == 0)
        GTEST_SKIP() << "no program resource file in this checkout yet";
}

}  // namespace
}  // namespace ui_test
