// The panels as the toolkit draws them: every control inside its panel, none over another, and
// every text whole in its control with the font it is drawn in.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <string>
#include <vector>

#include "loader/app/callbacks.h"
#include "loader/loader_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "platform/utility/utility.h"

namespace {

// Room a button's frame and a ring's arrow take from the text.
constexpr int kButtonPadding = 16;
constexpr int kRingArrow = 28;
constexpr int kSpinButtons = 20;

class LoaderLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterLoaderCallbacks();
        char dir[MAX_PATHNAME_LEN];
        char path[MAX_PATHNAME_LEN];
        GetProjectDir(dir);
        MakePathname(dir, kLoaderUirFile, path);
        main_ = LoadPanel(0, path, RES_MAIN);
        ASSERT_GT(main_, 0) << LoadPanelErrorText();
        fwud_ = LoadPanel(main_, path, RES_FWUD);
        editor_ = LoadPanel(main_, path, RES_INIFILE);
        popup_ = LoadPanel(0, path, RES_PASSWORD);
        ASSERT_GT(fwud_, 0);
        ASSERT_GT(editor_, 0);
        ASSERT_GT(popup_, 0);
        SetPanelPos(fwud_, 5, 7);
        SetPanelPos(editor_, 5, 7);
        for (int p : {main_, fwud_, editor_, popup_})
            DisplayPanel(p);
        // The windows are laid out and drawn once the toolkit exposes them.
        for (int p : {main_, popup_})
            ASSERT_TRUE(QTest::qWaitForWindowExposed(ui_inspect::PanelWidget(p))) << p;
    }
    void TearDown() override {
        DiscardPanel(main_);
        DiscardPanel(popup_);
    }

    // The widgets that make up a panel's controls (bodies and their captions), child panels
    // left out.
    std::vector<QWidget*> Parts(int panel) const {
        std::vector<QWidget*> parts;
        for (QObject* o : ui_inspect::PanelWidget(panel)->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || !w->isVisible() || w->isWindow() || w == ui_inspect::PanelWidget(fwud_) ||
                w == ui_inspect::PanelWidget(editor_)) {
                continue;
            }
            parts.push_back(w);
        }
        return parts;
    }

    std::vector<int> ControlPanels() const { return {fwud_, editor_, popup_}; }

    int main_ = 0;
    int fwud_ = 0;
    int editor_ = 0;
    int popup_ = 0;
};

std::string Name(const QWidget* w) {
    return std::string(w->metaObject()->className()) + " at " + std::to_string(w->x()) + "," +
           std::to_string(w->y());
}

TEST_F(LoaderLayout, EveryControlLiesInsideItsPanelAndOverNoOther) {
    for (int panel : ControlPanels()) {
        const QRect area = ui_inspect::PanelWidget(panel)->rect();
        const std::vector<QWidget*> parts = Parts(panel);
        ASSERT_FALSE(parts.empty()) << panel;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(area.contains(parts[i]->geometry())) << panel << ": " << Name(parts[i]);
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                    << panel << ": " << Name(parts[i]) << " and " << Name(parts[j]);
            }
        }
    }
    // The two child panels lie inside the main panel.
    const QRect mainArea = ui_inspect::PanelWidget(main_)->rect();
    for (int child : {fwud_, editor_})
        EXPECT_TRUE(mainArea.contains(ui_inspect::PanelWidget(child)->geometry())) << child;
}

TEST_F(LoaderLayout, EveryTextFitsItsControl) {
    for (int panel : ControlPanels()) {
        for (QWidget* w : Parts(panel)) {
            const QFontMetrics fm(w->font());
            if (auto* b = qobject_cast<QPushButton*>(w)) {
                EXPECT_LE(fm.horizontalAdvance(b->text()) + kButtonPadding, b->width())
                    << b->text().toStdString();
                EXPECT_LE(fm.height(), b->height()) << b->text().toStdString();
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                EXPECT_LE(fm.horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
                EXPECT_LE(fm.height(), l->height()) << l->text().toStdString();
            } else if (auto* r = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < r->count(); ++i) {
                    EXPECT_LE(fm.horizontalAdvance(r->itemText(i)) + kRingArrow, r->width())
                        << r->itemText(i).toStdString();
                }
            } else if (auto* n = qobject_cast<QAbstractSpinBox*>(w)) {
                EXPECT_LE(fm.horizontalAdvance(QStringLiteral("255")) + kSpinButtons, n->width());
            } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
                // Two rows of numbers from -1 to 15 under their column numbers, all in view.
                for (int c = 0; c < t->columnCount(); ++c) {
                    EXPECT_LE(fm.horizontalAdvance(QStringLiteral("-15")) + 8, t->columnWidth(c));
                }
                const int rowsHeight = t->horizontalHeader()->height() +
                                       t->verticalHeader()->length() + 2 * t->frameWidth();
                EXPECT_LE(rowsHeight, t->height());
            }
        }
    }
}

// The status box shows its first lines without scrolling sideways: the advice line and the
// stand-in sensor's firmware text of 72 characters.
TEST_F(LoaderLayout, StatusBoxShowsItsLinesWhole) {
    auto* box = qobject_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(fwud_, FWUD_STATUS));
    ASSERT_NE(box, nullptr);
    const QFontMetrics fm(box->font());
    const int room =
        box->viewport()->width() - 2 * static_cast<int>(box->document()->documentMargin());
    for (const char* line :
         {"It is STRONGLY recommended to UPDATE the FIRMWARE according to the MANUAL!",
          "MIRX-75  Edge-Sensor  Firmware V3.24  Model 20650  4096 Pixel           "}) {
        EXPECT_LE(fm.horizontalAdvance(QString::fromLatin1(line)), room) << line;
    }
}

}  // namespace
