// The panels as the toolkit draws them: every control inside its panel, none over another, and
// every text whole in its control with the font it is drawn in.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <string>
#include <vector>

#include "loader/app/callbacks.h"
#include "loader/loader_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_inspect.h"
#include "platform/ui/wrap_breaks.h"
#include "platform/utility/utility.h"

namespace {

// Room a button's frame and a ring's arrow take from the text.
constexpr int kButtonPadding = 16;
constexpr int kRingArrow = 28;
constexpr int kSpinButtons = 20;
// How much darker a scroll bar's thumb is drawn than its groove, at least, on a 0 to 255 scale.
constexpr int kThumbContrast = 24;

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

// Progress the technician watches: after the status lines of a session, a backup's dots or a
// path without blanks. The box wraps them at its width, so the newest character is in view as it
// comes, and its scroll bar stands at the end that the view shows.
struct ProgressCase {
    const char* name;
    std::string piece;  // appended piece by piece, as the loader writes it
    int pieces;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusBoxProgress : public LoaderLayout,
                          public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(StatusBoxProgress, WrapsAndShowsTheNewestCharacter) {
    const ProgressCase& c = GetParam();
    // Looked at once, before the writes: a look through the inspector puts waiting text in place.
    auto* box = qobject_cast<QPlainTextEdit*>(ui_inspect::ControlWidget(fwud_, FWUD_STATUS));
    ASSERT_NE(box, nullptr);
    std::string held;
    auto write = [&](const std::string& text) {
        ASSERT_EQ(SetCtrlVal(fwud_, FWUD_STATUS, text.c_str()), 0);
        held += text;
    };
    ASSERT_EQ(ResetTextBox(fwud_, FWUD_STATUS, ""), 0);
    // More lines than the box shows, so that it scrolls.
    for (int i = 0; i < 40; ++i)
        write("Connection established with Baudrate 19200 on COM 1 \n");
    write("\nEEPROM data will be read from sensor.\n");
    for (int i = 0; i < c.pieces; ++i)
        write(c.piece);

    const QString expected = QString::fromStdString(held);
    std::string where;
    const bool inView = QTest::qWaitFor(
        [&] {
            if (mirx::ui::HeldText(box->document()) != expected)
                return false;
            QTextCursor end(box->document());
            end.movePosition(QTextCursor::End);
            const QRect last = box->cursorRect(end);
            const QScrollBar* bar = box->verticalScrollBar();
            where = "newest character at " + std::to_string(last.x()) + "," +
                    std::to_string(last.y()) + " in a view of " +
                    std::to_string(box->viewport()->width()) + "x" +
                    std::to_string(box->viewport()->height()) + "; scroll bar " +
                    std::to_string(bar->value()) + " of " + std::to_string(bar->maximum()) +
                    "; sideways " + std::to_string(box->horizontalScrollBar()->maximum());
            // The bar is shown and laid out beside the view.
            return box->viewport()->rect().contains(last) && bar->isVisible() &&
                   bar->height() == box->viewport()->height() && bar->maximum() > 0 &&
                   bar->value() == bar->maximum() && box->horizontalScrollBar()->maximum() == 0;
        },
        10000);
    EXPECT_TRUE(inView) << where;
    // Every character the box holds is shown, the wrapped ones too.
    EXPECT_EQ(mirx::ui::HeldText(box->document()), expected);
    // The last paragraph wraps: its lines, over the pieces the box keeps it in.
    int lines = 0;
    for (QTextBlock b = box->document()->lastBlock(); b.isValid(); b = b.previous()) {
        box->document()->documentLayout()->blockBoundingRect(b);
        lines += b.layout()->lineCount();
        if (!b.previous().isValid() || b.previous().userState() != mirx::ui::kWrapBreakState)
            break;
    }
    EXPECT_GT(lines, 1);

    // The thumb stands out from the groove it leaves free above it, so the eye finds it at the
    // end where the view is.
    QScrollBar* bar = box->verticalScrollBar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.subControls = QStyle::SC_All;
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarSubPage, bar);
    ASSERT_FALSE(thumb.isEmpty());
    ASSERT_GT(groove.height(), 2);
    EXPECT_EQ(thumb.bottom() + 1,
              bar->style()
                  ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar)
                  .top());
    const QImage drawn = bar->grab().toImage();
    const int thumbGray = qGray(drawn.pixel(thumb.center()));
    const int grooveGray = qGray(drawn.pixel(groove.center()));
    EXPECT_LT(thumbGray + kThumbContrast, grooveGray)
        << "thumb " << thumbGray << ", groove " << grooveGray;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusBoxProgress,
    ::testing::Values(ProgressCase{"BackupDots", ".", 512},
                      ProgressCase{"PathWithoutBlanks",
                                   "\nFile \"/home/technician/mirx-sensors/production-line-4/"
                                   "station-12/sensor-20650-0417/backups/2024-03-11-before-"
                                   "firmware-update/EEPROM_Backup.dat\" is not a complete "
                                   "EEPROM backup!",
                                   1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
