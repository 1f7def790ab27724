// The delivered resource file holds every control the program addresses, of the right kind and
// value type, and every callback it names is one the program has.
#include "tests/support/resource_file.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <cstring>
#include <set>
#include <string>

#include "platform/ui/ui.h"
#include "scope/app/callbacks.h"
#include "scope/scope_uir.h"

namespace {

using mirx_test::FindControl;
using mirx_test::FindPanel;

// Path of the delivered resource file, as LoadPanel needs it.
std::string UirPath() {
    return mirx_test::DeliveredFile(kScopeUirFile);
}

// The resource file parsed into JSON, searched by FindPanel and FindControl.
QJsonObject LoadUir() {
    return mirx_test::LoadResourceFile(kScopeUirFile);
}

// The value type a control holds: fixed by its kind, or its dataType (int when not given).
std::string ValueType(const QJsonObject& c) {
    const std::string kind = c["kind"].toString().toStdString();
    if (kind == "toggle_button" || kind == "radio_button" || kind == "check_box" || kind == "led") {
        return "int";
    }
    if (kind == "string" || kind == "text_box" || kind == "text_message")
        return "string";
    if (kind == "numeric" || kind == "ring" || kind == "slider") {
        return c.contains("dataType") ? c["dataType"].toString().toStdString() : "int";
    }
    // Any other kind gives an empty string, so the table entry for such a control must list an
    // empty data type.
    return "";
}

TEST(ScopeResourceFile, EveryAddressedControlExistsWithItsKindAndType) {
    const QJsonObject uir = LoadUir();
    // A missing panel or control ends the whole test through ASSERT, and SCOPED_TRACE names the
    // entry that failed.
    for (const ScopeControl& sc : kScopeControls) {
        SCOPED_TRACE("resource " + std::to_string(sc.resource) + " control " +
                     std::to_string(sc.control));
        const QJsonObject panel = FindPanel(uir, sc.resource);
        ASSERT_FALSE(panel.isEmpty());
        const QJsonObject c = FindControl(panel, sc.control);
        ASSERT_FALSE(c.isEmpty());
        EXPECT_EQ(c["kind"].toString().toStdString(), sc.kind);
        EXPECT_EQ(ValueType(c), sc.dataType);
        // A control without a callback key reads as an empty string, which must equal an entry
        // listing no callback.
        EXPECT_EQ(c["callback"].toString().toStdString(), sc.callback);
    }
}

TEST(ScopeResourceFile, PanelsArePlacedAndSized) {
    const QJsonObject uir = LoadUir();
    const QJsonObject main = FindPanel(uir, RES_MAIN);
    // 780 by 548 is also the size the start-up tests expect after a right double-click restores
    // the main panel.
    EXPECT_EQ(main["width"].toInt(), 780);
    EXPECT_EQ(main["height"].toInt(), 548);
    EXPECT_EQ(main["callback"].toString(), "CC_PANEL");
    for (int child : {RES_PARA1, RES_PARA2, RES_DIAG, RES_CALIB}) {
        const QJsonObject p = FindPanel(uir, child);
        EXPECT_EQ(p["top"].toInt(), 105) << child;
        EXPECT_EQ(p["left"].toInt(), 8) << child;
    }
    const QJsonObject connect = FindPanel(uir, RES_CONNECT);
    EXPECT_EQ(connect["top"].toInt(), 290);
    EXPECT_EQ(connect["left"].toInt(), 336);
}

TEST(ScopeResourceFile, EveryCallbackNameIsBound) {
    std::set<std::string> bound;
    for (std::size_t i = 0; i < kScopeCallbackCount; ++i)
        bound.insert(kScopeCallbacks[i].name);
    const std::set<std::string> named = mirx_test::CallbackNames(LoadUir());
    // Keeps the check from passing trivially when the file names no callback at all.
    EXPECT_FALSE(named.empty());
    for (const std::string& name : named)
        EXPECT_TRUE(bound.count(name)) << name;
}

TEST(ScopeResourceFile, AllSixPanelsLoad) {
    // Callbacks are registered before loading so the names in the file can be bound; the five
    // child panels are loaded under the main panel's handle.
    RegisterScopeCallbacks();
    const std::string path = UirPath();
    const int main = LoadPanel(0, path.c_str(), RES_MAIN);
    ASSERT_GT(main, 0);
    for (int child : {RES_PARA1, RES_PARA2, RES_DIAG, RES_CALIB, RES_CONNECT}) {
        EXPECT_GT(LoadPanel(main, path.c_str(), child), 0) << child;
    }
    DiscardPanel(main);
}

// Rings and sliders offer at least the values the parameter range rules keep.
TEST(ScopeResourceFile, RingsOfferTheValuesTheRangeRulesKeep) {
    struct RingRange {
        int resource;
        int control;
        int low;
        int high;
    };
    const QJsonObject uir = LoadUir();
    for (const RingRange r :
         {RingRange{RES_PARA1, PARA1_EVALMODE, 0, 3}, RingRange{RES_PARA1, PARA1_POLARITY, 0, 1},
          RingRange{RES_PARA1, PARA1_TRIGMODE, 0, 4}, RingRange{RES_PARA1, PARA1_ANAMODE, 0, 7},
          RingRange{RES_PARA1, PARA1_AVERAGE, 0, 256}, RingRange{RES_PARA2, PARA2_FILTER, 0, 64},
          RingRange{RES_PARA2, PARA2_VTHDMODE, 0, 1}, RingRange{RES_PARA2, PARA2_LINCORR, 0, 1},
          RingRange{RES_DIAG, DIAG_PAPERMODE, 0, 2}, RingRange{RES_CONNECT, CONNECT_BAUD, 0, 4}}) {
        std::set<int> offered;
        const QJsonObject c = FindControl(FindPanel(uir, r.resource), r.control);
        for (const auto& item : c["items"].toArray())
            offered.insert(item.toObject()["value"].toInt());
        // Every integer from low to high must be an item value, while extra items are allowed; the
        // bounds match range rules such as Average 0 to 256 and Filter-Type 0 to 64.
        for (int v = r.low; v <= r.high; ++v) {
            EXPECT_TRUE(offered.count(v))
                << "resource " << r.resource << " ring " << r.control << " lacks " << v;
        }
    }
    struct SliderRange {
        int resource;
        int control;
        int low;
        int high;
    };
    for (const SliderRange s : {SliderRange{RES_PARA2, PARA2_POWER, 0, 1000},
                                SliderRange{RES_PARA2, PARA2_VTHD, 10, 950}}) {
        const QJsonObject c = FindControl(FindPanel(uir, s.resource), s.control);
        // Sliders are checked only at their ends: the minimum at or below low and the maximum at
        // or above high, as for Video-Thd from 10 to 950.
        EXPECT_LE(c["min"].toInt(), s.low) << s.control;
        EXPECT_GE(c["max"].toInt(), s.high) << s.control;
    }
}

}  // namespace
