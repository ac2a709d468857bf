/*
 * Tests TSuggestEdit, a line edit that asks its OnSuggestions handler for candidates as the text
 * changes. It filters them by Filter and CaseSensitive and shows them in a TSuggestListBox inside
 * Popup, while the keyboard stays with the edit. Fixture builds a window with the edit, a second
 * edit named "other" to receive focus, and handlers that record accepted items and close-ups. The
 * tests cover opening and closing, filter modes, keyboard and mouse acceptance, closing on outside
 * clicks, popup placement and height, and drawing a highlight for each match.
 */
#include "common/gui/suggest_edit.h"

#include "gtest_qt.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using lumora::common::TSuggestEdit;
using lumora::common::TSuggestFilter;
using lumora::common::TSuggestListBox;

namespace {

// A window with the edit at its top and room below for the drop-down.
struct Fixture {
    // The window owns the edit and the other line edit as children and deletes them with itself.
    QWidget window;
    TSuggestEdit* edit;
    QStringList source;
    QStringList selected;
    int closeUps = 0;
    Fixture() {
        window.resize(300, 400);
        edit = new TSuggestEdit(&window);
        edit->setGeometry(10, 10, 200, 24);
        QWidget* other = new QLineEdit(&window);
        other->setObjectName("other");
        other->setGeometry(10, 360, 100, 24);
        // Returns every source item that contains the typed text in any letter case. The tests
        // fill source before typing, and the edit's Filter may narrow the result further.
        edit->OnSuggestions = [this](QObject*, const QString& s, QStringList& out) {
            for (const QString& item : source)
                if (item.contains(s, Qt::CaseInsensitive))
                    out << item;
        };
        // Records each accepted item as "text:index", for example "PE:0".
        edit->OnSelectItem = [this](QObject*, const QString& t, int i) {
            selected << QString("%1:%2").arg(t).arg(i);
        };
        // Counts close-ups so the tests can check that each close is reported once.
        edit->OnCloseUp = [this](QObject*) { ++closeUps; };
        window.show();
        edit->setFocus();
        // Focus checks on the edit only hold while its window is the active window.
        QApplication::setActiveWindow(&window);
    }
};

TEST(SuggestEdit, TypingOpensTheListAndClearingClosesIt) {
    Fixture f;
    f.source = {"Alexa Fluor 488", "FITC", "PE", "APC", "PerCP"};
    // With "pe", only "PE" and "PerCP" contain the text when case is ignored.
    QTest::keyClicks(f.edit, "pe");
    EXPECT_TRUE(f.edit->DroppedDown());
    EXPECT_EQ(f.edit->Suggestions(), QStringList({"PE", "PerCP"}));
    EXPECT_EQ(f.edit->ListBox()->Pattern(), "pe");
    EXPECT_TRUE(f.edit->hasFocus()); // the drop-down takes no keyboard
    // The popup is not a Qt::Popup window, which would grab the keyboard and mouse.
    EXPECT_FALSE(f.edit->Popup()->windowFlags() & Qt::Popup);
    // Clearing the text closes the list and fires OnCloseUp once.
    f.edit->clear();
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_TRUE(f.edit->Suggestions().isEmpty());
    EXPECT_EQ(f.closeUps, 1);
    // Down forces a query with the empty text and highlights the first row.
    QTest::keyClick(f.edit, Qt::Key_Down);
    EXPECT_TRUE(f.edit->DroppedDown());
    EXPECT_EQ(f.edit->Suggestions().size(), 5);
    EXPECT_EQ(f.edit->ItemIndex(), 0);
}

TEST(SuggestEdit, NoSuggestionsOrNoHandlerKeepsItClosed) {
    Fixture f;
    f.source = {"FITC"};
    QTest::keyClicks(f.edit, "zz");
    EXPECT_FALSE(f.edit->DroppedDown());
    f.edit->OnSuggestions = nullptr;
    f.edit->clear();
    QTest::keyClicks(f.edit, "f");
    EXPECT_FALSE(f.edit->DroppedDown());
}

TEST(SuggestEdit, Filters) {
    struct Case {
        TSuggestFilter filter;
        bool caseSensitive;
        QStringList expected;
    };
    // The typed text is "ab". Starts-with ignoring case keeps only "Abc". Contains ignoring case
    // keeps "Abc" and "cab". Case-sensitive contains drops "Abc" for its capital A. sfNone keeps
    // everything the handler returned.
    for (const Case& c : {Case{TSuggestFilter::sfStartsWith, false, {"Abc"}},
                          Case{TSuggestFilter::sfContains, false, {"Abc", "cab"}},
                          Case{TSuggestFilter::sfContains, true, {"cab"}},
                          Case{TSuggestFilter::sfNone, false, {"Abc", "cab", "xyz"}}}) {
        Fixture f;
        // The handler returns all three strings every time, so only Filter and CaseSensitive
        // decide the result.
        f.edit->OnSuggestions = [](QObject*, const QString&, QStringList& out) {
            out = {"Abc", "cab", "xyz"};
        };
        f.edit->Filter = c.filter;
        f.edit->CaseSensitive = c.caseSensitive;
        QTest::keyClicks(f.edit, "ab");
        EXPECT_EQ(f.edit->Suggestions(), c.expected);
    }
}

TEST(SuggestEdit, KeyboardNavigationAndAcceptance) {
    Fixture f;
    // Twenty items, "dye 00" to "dye 19", are more than the eight rows that show at once.
    for (int i = 0; i < 20; ++i)
        f.source << QString("dye %1").arg(i, 2, 10, QChar('0'));
    QTest::keyClicks(f.edit, "dye");
    ASSERT_TRUE(f.edit->DroppedDown());
    EXPECT_EQ(f.edit->ListBox()->VisibleCount(), 8);
    QTest::keyClick(f.edit, Qt::Key_Up); // none stays none
    EXPECT_EQ(f.edit->ItemIndex(), -1);
    QTest::keyClick(f.edit, Qt::Key_Down);
    QTest::keyClick(f.edit, Qt::Key_Down);
    EXPECT_EQ(f.edit->ItemIndex(), 1);
    // PageDown moves seven rows, one less than the visible count, so row 1 goes to 8. The list
    // scrolls so that rows 1 to 8 are visible.
    QTest::keyClick(f.edit, Qt::Key_PageDown);
    EXPECT_EQ(f.edit->ItemIndex(), 8);
    EXPECT_EQ(f.edit->ListBox()->TopIndex(), 1);
    QTest::keyClick(f.edit, Qt::Key_PageUp);
    EXPECT_EQ(f.edit->ItemIndex(), 1);
    // Up from row 1 goes to row 0 and then to -1, which means no row is highlighted.
    QTest::keyClick(f.edit, Qt::Key_Up);
    QTest::keyClick(f.edit, Qt::Key_Up);
    EXPECT_EQ(f.edit->ItemIndex(), -1);
    // Down stops at the last row, 19, however often it is pressed.
    for (int i = 0; i < 25; ++i)
        QTest::keyClick(f.edit, Qt::Key_Down);
    EXPECT_EQ(f.edit->ItemIndex(), 19);
    // Return accepts the row. The text is replaced, the cursor goes to the end at 6 characters,
    // nothing stays selected and the handler gets the text and index.
    QTest::keyClick(f.edit, Qt::Key_Return);
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_EQ(f.edit->text(), "dye 19");
    EXPECT_EQ(f.edit->cursorPosition(), 6);
    EXPECT_FALSE(f.edit->hasSelectedText());
    EXPECT_EQ(f.selected, QStringList{"dye 19:19"});
    EXPECT_EQ(f.edit->SelectedIndex(), 19);
    // Editing the text resets SelectedIndex, and the list queries again and reopens.
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit->SelectedIndex(), -1);
    ASSERT_TRUE(f.edit->DroppedDown());
    QTest::keyClick(f.edit, Qt::Key_Escape);
    EXPECT_FALSE(f.edit->DroppedDown());
}

TEST(SuggestEdit, EnterWithoutARowClosesAndPassesTheKeyOn) {
    Fixture f;
    f.source = {"FITC", "PE"};
    int returns = 0;
    // Counts the edit's own returnPressed signal.
    QObject::connect(f.edit, &QLineEdit::returnPressed, [&] { ++returns; });
    QTest::keyClicks(f.edit, "e");
    ASSERT_TRUE(f.edit->DroppedDown());
    // With no highlighted row, Return closes the list and passes on to the line edit, so
    // returnPressed fires once.
    QTest::keyClick(f.edit, Qt::Key_Return);
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(f.selected.isEmpty());
    // With SelectFirst the first row is taken.
    f.edit->SelectFirst = true;
    f.edit->clear();
    QTest::keyClicks(f.edit, "e");
    EXPECT_EQ(f.edit->ItemIndex(), 0);
    // Keypad Enter accepts like Return, and the accepted key is consumed, so returns stays at 1.
    QTest::keyClick(f.edit, Qt::Key_Enter);
    EXPECT_EQ(f.selected, QStringList{"PE:0"});
    EXPECT_EQ(returns, 1);
}

TEST(SuggestEdit, ClickOnARowAcceptsItAndFocusExitCloses) {
    Fixture f;
    f.source = {"FITC", "PE", "PerCP"};
    QTest::keyClicks(f.edit, "p");
    ASSERT_TRUE(f.edit->DroppedDown());
    TSuggestListBox* list = f.edit->ListBox();
    // Typing "p" matches "PE" and "PerCP", so row 1 is "PerCP". ItemRect is in list coordinates,
    // and hovering it sets HotIndex.
    const QRectF r = list->ItemRect(1);
    QTest::mouseMove(list, r.center().toPoint());
    EXPECT_EQ(list->HotIndex(), 1);
    QTest::mouseClick(list, Qt::LeftButton, {}, r.center().toPoint());
    EXPECT_EQ(f.edit->text(), "PerCP");
    EXPECT_EQ(f.selected, QStringList{"PerCP:1"});
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_TRUE(f.edit->hasFocus());
    f.edit->clear();
    QTest::keyClicks(f.edit, "p");
    ASSERT_TRUE(f.edit->DroppedDown());
    // Moving focus to another widget closes the list.
    f.window.findChild<QWidget*>("other")->setFocus();
    EXPECT_FALSE(f.edit->DroppedDown());
}

TEST(SuggestEdit, AClickAnywhereElseClosesTheListAndLeavesTheKeyboard) {
    Fixture f;
    f.source = {"FITC", "PE", "PerCP"};
    // A button that takes no focus (as Select Colors) and a plain area (as the chart).
    auto* button = new QPushButton("Select Colors", &f.window);
    // The button never takes focus, so the list has to close because of the click itself, not
    // because of a focus change.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(220, 10, 70, 24);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    auto* chart = new QWidget(&f.window);
    chart->setGeometry(10, 250, 280, 100);
    button->show();
    chart->show();
    for (QWidget* target : {static_cast<QWidget*>(button), chart}) {
        f.edit->clear();
        QTest::keyClicks(f.edit, "p");
        ASSERT_TRUE(f.edit->DroppedDown());
        // Clicks in the edit and on the list's frame keep it open.
        QTest::mouseClick(f.edit, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(f.edit->DroppedDown());
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(f.edit->DroppedDown()) << target->metaObject()->className();
        EXPECT_TRUE(f.edit->hasFocus());
    }
    EXPECT_EQ(clicks, 1);     // the click still reached the button
    EXPECT_EQ(f.closeUps, 2); // once per outside click
}

TEST(SuggestEdit, TheListStaysInsideTheWindow) {
    Fixture f;
    f.edit->ItemHeight = 20;
    for (int i = 0; i < 20; ++i)
        f.source << QString("a%1").arg(i);
    // Near the bottom edge the list opens upwards, ending at the edit's top.
    f.edit->setGeometry(150, 300, 200, 24);
    QTest::keyClicks(f.edit, "a");
    ASSERT_TRUE(f.edit->DroppedDown());
    EXPECT_EQ(f.edit->Popup()->geometry(), QRect(100, 140, 200, 160));
    // With little room either way it shows only the lines that fit below.
    f.window.resize(300, 120);
    f.edit->setGeometry(10, 40, 200, 24);
    // Setting a different text first makes the second setText a real change, so the list is
    // queried and placed again.
    f.edit->setText("a0");
    f.edit->setText("a");
    EXPECT_EQ(f.edit->Popup()->geometry(), QRect(10, 64, 200, 40));
    EXPECT_EQ(f.edit->ListBox()->VisibleCount(), 2);
}

TEST(SuggestEdit, PopupHeightFollowsTheRowCount) {
    Fixture f;
    f.edit->ItemHeight = 20;
    for (int i = 0; i < 5; ++i)
        f.source << QString("a%1").arg(i);
    QTest::keyClicks(f.edit, "a");
    // Five rows of 20 pixels give a height of 100, and the width equals the edit's 200.
    EXPECT_EQ(f.edit->Popup()->height(), 100);
    EXPECT_EQ(f.edit->Popup()->width(), 200);
    EXPECT_FALSE(f.edit->ListBox()->ShowsScrollIndicator());
    EXPECT_EQ(f.edit->Popup()->geometry().topLeft(), QPoint(10, 34)); // right under the edit
    for (int i = 5; i < 20; ++i)
        f.source << QString("a%1").arg(i);
    // Typing "b" makes "ab", which matches nothing. setText("a") then queries again with 20 items,
    // which are capped at eight rows, 160 pixels, with a scroll indicator.
    QTest::keyClicks(f.edit, "b");
    f.edit->setText("a");
    EXPECT_EQ(f.edit->Popup()->height(), 160);
    EXPECT_TRUE(f.edit->ListBox()->ShowsScrollIndicator());
    // Automatic row height: 1.9 x the font size, at least 18.
    f.edit->ItemHeight = 0;
    QFont font = f.edit->font();
    font.setPixelSize(20);
    f.edit->setFont(font);
    // 20 × 1.9 gives 38. 8 × 1.9 gives 15.2, which is raised to the minimum of 18.
    EXPECT_EQ(f.edit->EffectiveItemHeight(), 38);
    font.setPixelSize(8);
    f.edit->setFont(font);
    EXPECT_EQ(f.edit->EffectiveItemHeight(), 18);
}

TEST(SuggestEdit, EveryOccurrenceIsHighlightedInTheDrawing) {
    Fixture f;
    f.edit->ItemHeight = 24;
    f.edit->HighlightColor = QColor(255, 0, 0);
    f.source = {"banana"};
    QTest::keyClicks(f.edit, "a");
    ASSERT_TRUE(f.edit->DroppedDown());
    // Renders the list into an image so its pixels can be checked.
    QImage image = f.edit->ListBox()->grab().toImage();
    // Count red runs along the middle line of row 0: one per occurrence of "a".
    const int y = 4; // inside the fill, above the glyphs
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        const bool red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        if (red && !inRun)
            ++runs;
        inRun = red;
    }
    // "banana" holds "a" three times.
    EXPECT_EQ(runs, 3);
}

} // namespace
