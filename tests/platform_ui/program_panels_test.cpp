// A program's table of panels loaded at start from the resource file in its directory: all of
// them with children inside their parents, or up to the first that fails, which ends the loading.
#include <QFile>
#include <string>
#include <vector>

#include "platform/utility/utility.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

constexpr const char* kUir = "program.uir";
constexpr int kUntouched = -999;

// A resource file with a panel for each resource number; extra goes into the last one.
std::string PanelsFile(const std::vector<int>& resources, const std::string& extra = "") {
    std::string text = R"({"format": "mirx-uir", "version": 1, "panels": [)";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const std::string r = std::to_string(resources[i]);
        text += (i ? ", " : "") + std::string(R"({"resource": )") + r + R"(, "title": "Panel )" +
                r + R"(", "top": 10, "left": 10, "width": 200, "height": 100)" +
                (i + 1 == resources.size() ? extra : "") + "}";
    }
    return text + "]}";
}

class ProgramPanels : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        SetProjectDirForTesting(dir_.path().toStdString().c_str());
    }
    void TearDown() override {
        SetProjectDirForTesting(nullptr);
        UiTest::TearDown();
    }
    // Rows: resource 1 top level, 2 inside 1, 3 top level, 4 inside 3.
    int LoadTable() {
        for (int& h : handles)
            h = kUntouched;
        const PanelLoad rows[] = {
            {1, &handles[0], nullptr},
            {2, &handles[1], &handles[0]},
            {3, &handles[2], nullptr},
            {4, &handles[3], &handles[2]},
        };
        const int result = LoadProgramPanels(kUir, rows);
        for (int top : {handles[0], handles[2]}) {
            if (top > 0)
                panels_.push_back(top);
        }
        return result;
    }
    int handles[4] = {};
};

TEST_F(ProgramPanels, LoadsEveryRowWithItsChildrenInsideTheirParents) {
    Write(kUir, PanelsFile({4, 3, 2, 1}));
    ASSERT_EQ(LoadTable(), 0) << LoadPanelErrorText();
    for (int h : handles)
        ASSERT_GT(h, 0);
    const int titled[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
        std::string title;
        GetPanelAttribute(handles[i], ATTR_TITLE, &title);
        EXPECT_EQ(title, "Panel " + std::to_string(titled[i]));
    }
    EXPECT_EQ(ui_inspect::PanelWidget(handles[0])->parentWidget(), nullptr);
    EXPECT_EQ(ui_inspect::PanelWidget(handles[1])->parentWidget(),
              ui_inspect::PanelWidget(handles[0]));
    EXPECT_EQ(ui_inspect::PanelWidget(handles[2])->parentWidget(), nullptr);
    EXPECT_EQ(ui_inspect::PanelWidget(handles[3])->parentWidget(),
              ui_inspect::PanelWidget(handles[2]));
}

// The failing row's handle holds its code and the loading ends there; what was loaded stays, and
// a directory that cannot name the file loads nothing.
TEST_F(ProgramPanels, TheFirstFailureEndsTheLoadingWithItsCode) {
    struct Case {
        const char* name;
        std::string file;        // empty: no file
        std::string projectDir;  // empty: the test's directory
        int result;
        int loaded;     // rows loaded before the failing one
        bool rowFails;  // the failing row's handle holds the code
    };
    const std::string tooLongDir(MAX_DIRNAME_LEN + 10, 'd');
    const std::string pathTooLong = "/" + std::string(MAX_PATHNAME_LEN - 8, 'p');
    const Case cases[] = {
        {"no file", "", "", UIE_FILE_NOT_FOUND, 0, true},
        {"no panel 3", PanelsFile({1, 2, 4}), "", UIE_RESOURCE_NOT_FOUND, 2, true},
        {"no panel 4", PanelsFile({1, 2, 3}), "", UIE_RESOURCE_NOT_FOUND, 3, true},
        {"a callback not registered", PanelsFile({1, 2}, R"(, "callback": "Nobody")"), "",
         UIE_UNKNOWN_CALLBACK, 1, true},
        {"a malformed file", "{", "", UIE_BAD_FILE_FORMAT, 0, true},
        {"a directory too long to know", PanelsFile({1, 2, 3, 4}), tooLongDir, UIE_FILE_NOT_FOUND,
         0, false},
        {"a path too long to name", PanelsFile({1, 2, 3, 4}), pathTooLong, UIE_FILE_NOT_FOUND, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir_.filePath(kUir));
        if (!c.file.empty())
            Write(kUir, c.file);
        SetProjectDirForTesting(c.projectDir.empty() ? dir_.path().toStdString().c_str()
                                                     : c.projectDir.c_str());
        EXPECT_EQ(LoadTable(), c.result);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            if (i < c.loaded) {
                EXPECT_GT(handles[i], 0);
                int visible = -1;
                EXPECT_EQ(GetPanelAttribute(handles[i], ATTR_VISIBLE, &visible), 0);  // kept
            } else if (i == c.loaded && c.rowFails) {
                EXPECT_EQ(handles[i], c.result);
            } else {
                EXPECT_EQ(handles[i], kUntouched);
            }
        }
    }
}

}  // namespace
}  // namespace ui_test
