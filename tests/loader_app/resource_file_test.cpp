// The delivered resource file holds every control the loader addresses, of the right kind, value
// type and callback, and every callback it names is one the program has.
#include "tests/support/resource_file.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <set>
#include <string>

#include "loader/app/callbacks.h"
#include "loader/loader_uir.h"
#include "platform/ui/ui.h"

namespace {

using mirx_test::FindControl;
using mirx_test::FindPanel;

// Gives the resource file's delivered path. Only the load test uses it, and it passes the path to
// LoadPanel as a C string.
std::string UirPath() {
    return mirx_test::DeliveredFile(kLoaderUirFile);
}

// Parses the delivered resource file into one JSON object. FindPanel and FindControl then search
// its "panels" array.
QJsonObject LoadUir() {
    return mirx_test::LoadResourceFile(kLoaderUirFile);
}

// The value type a control holds: fixed by its kind, or its dataType (int when not given).
std::string ValueType(const QJsonObject& c) {
    // Examples: a "text_box" gives "string" even when it carries a dataType, and a "slider"
    // without dataType gives "int".
    const std::string kind = c["kind"].toString().toStdString();
    if (kind == "string" || kind == "text_box" || kind == "text_message")
        return "string";
    if (kind == "numeric" || kind == "ring" || kind == "slider")
        return c.contains("dataType") ? c["dataType"].toString().toStdString() : "int";
    // Kinds that hold no value, such as buttons, give an empty type. A kLoaderControls row for
    // such a control must therefore hold an empty dataType to pass.
    return "";
}

// Checks each row of kLoaderControls against the control at the same resource and control number
// in the file. The trace names the pair, so a failure shows which row it came from.
TEST(LoaderResourceFile, EveryAddressedControlExistsWithItsKindTypeAndCallback) {
    const QJsonObject uir = LoadUir();
    for (const LoaderControl& lc : kLoaderControls) {
        SCOPED_TRACE("resource " + std::to_string(lc.resource) + " control " +
                     std::to_string(lc.control));
        const QJsonObject c = FindControl(FindPanel(uir, lc.resource), lc.control);
        // An ASSERT inside the loop returns from the whole test. The first missing control
        // therefore stops the test, and later rows go unchecked in that run.
        ASSERT_FALSE(c.isEmpty());
        EXPECT_EQ(c["kind"].toString().toStdString(), lc.kind);
        EXPECT_EQ(ValueType(c), lc.dataType);
        // A control with no "callback" key reads as an empty string, so its row must also name no
        // callback.
        EXPECT_EQ(c["callback"].toString().toStdString(), lc.callback);
    }
}

TEST(LoaderResourceFile, FourPanelsWithTheirCallbacks) {
    struct PanelRow {
        int resource;
        const char* name;
        const char* callback;
    };
    const QJsonObject uir = LoadUir();
    // Requires exactly four panels. An extra panel fails here even though the loop below checks
    // only the four listed.
    EXPECT_EQ(uir["panels"].toArray().size(), 4);
    for (const PanelRow& row :
         {PanelRow{RES_MAIN, "MAINP", "CBF_MAINP"}, PanelRow{RES_FWUD, "FWUDP", "CBF_FWUDP"},
          PanelRow{RES_INIFILE, "INIFILEP", "CBF_INIFILEP"},
          PanelRow{RES_PASSWORD, "PASSWORDP", "CBF_PASSWORDP"}}) {
        const QJsonObject p = FindPanel(uir, row.resource);
        EXPECT_EQ(p["name"].toString(), row.name) << row.resource;
        EXPECT_EQ(p["callback"].toString(), row.callback) << row.resource;
    }
    EXPECT_EQ(FindPanel(uir, RES_MAIN)["title"].toString(), "Quillet V4.1");
    // Both child panels fit the main panel at their place, top 5 and left 7.
    const QJsonObject main = FindPanel(uir, RES_MAIN);
    for (int child : {RES_FWUD, RES_INIFILE}) {
        const QJsonObject p = FindPanel(uir, child);
        // The left offset plus the child's width must stay within the main width. For example, a
        // child 593 wide needs a main panel at least 600 wide.
        EXPECT_LE(7 + p["width"].toInt(), main["width"].toInt()) << child;
        EXPECT_LE(5 + p["height"].toInt(), main["height"].toInt()) << child;
    }
}

TEST(LoaderResourceFile, ControlsHoldTheValuesTheProgramGivesThem) {
    const QJsonObject uir = LoadUir();
    const QJsonObject fwud = FindPanel(uir, RES_FWUD);
    const QJsonObject port = FindControl(fwud, FWUD_COMPORT);
    EXPECT_EQ(port["min"].toInt(), 1);
    EXPECT_EQ(port["max"].toInt(), 255);

    // The baud ring shows the rates of the baud indexes 0 to 4.
    const char* rates[] = {"9600", "19200", "38400", "57600", "115200"};
    const QJsonArray items = FindControl(fwud, FWUD_BAUDINDEX)["items"].toArray();
    ASSERT_EQ(items.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].toObject()["value"].toInt(), i);
        EXPECT_EQ(items[i].toObject()["label"].toString(), rates[i]);
    }
    EXPECT_TRUE(FindControl(fwud, FWUD_STATUS)["indicator"].toBool());
    EXPECT_TRUE(FindControl(fwud, FWUD_EEPROMFILE)["indicator"].toBool());

    const QJsonObject editor = FindPanel(uir, RES_INIFILE);
    const QJsonObject table = FindControl(editor, INI_PAGETABLE);
    EXPECT_EQ(table["rows"].toInt(), INI_PAGETABLE_ROWS);
    EXPECT_EQ(table["columns"].toInt(), INI_PAGETABLE_COLUMNS);
    for (int flag : {INI_CREATEBACKUP, INI_PROGMEMFIRST}) {
        EXPECT_EQ(FindControl(editor, flag)["min"].toInt(), 0) << flag;
        EXPECT_EQ(FindControl(editor, flag)["max"].toInt(), 1) << flag;
    }
    for (int name : {INI_PSRECNAME, INI_SRECNAME})
        EXPECT_EQ(FindControl(editor, name)["maxLength"].toInt(), 99) << name;
    EXPECT_EQ(FindControl(FindPanel(uir, RES_PASSWORD), PW_FIELD)["maxLength"].toInt(), 20);
}

TEST(LoaderResourceFile, EveryCallbackNameIsBoundAndEveryBoundNameUsed) {
    std::set<std::string> bound;
    for (std::size_t i = 0; i < kLoaderCallbackCount; ++i)
        bound.insert(kLoaderCallbacks[i].name);
    // CallbackNames reduces the file's names to a set, so repeats collapse. Set equality fails
    // both for a name in the file that nothing binds and for a bound name that no panel or control
    // uses.
    EXPECT_EQ(mirx_test::CallbackNames(LoadUir()), bound);
}

TEST(LoaderResourceFile, AllFourPanelsLoad) {
    // Registers the callbacks before any LoadPanel, so the callback names in the file can be found
    // when the panels load.
    RegisterLoaderCallbacks();
    const std::string path = UirPath();
    const int main = LoadPanel(0, path.c_str(), RES_MAIN);
    // ASSERT rather than EXPECT, because the two children below are loaded with this handle as
    // their parent.
    ASSERT_GT(main, 0) << LoadPanelErrorText();
    for (int child : {RES_FWUD, RES_INIFILE})
        EXPECT_GT(LoadPanel(main, path.c_str(), child), 0) << child << LoadPanelErrorText();
    // The password panel is loaded with parent 0, as a top-level panel, not under the main panel.
    const int popup = LoadPanel(0, path.c_str(), RES_PASSWORD);
    EXPECT_GT(popup, 0) << LoadPanelErrorText();
    DiscardPanel(main);
    DiscardPanel(popup);
}

}  // namespace
