/*
 * Tests drag and drop between charts: the helpers that make drag pictures, TDragControl (the
 * outline shown over a chart while dragging), the single current drag control, and how TKwChart
 * answers drag-over, drop, Qt drop events, a failing drop receiver and a right click. ChartPair
 * lays two 400 x 400 charts side by side in one 800 x 400 window, the right one starting at x 400,
 * with a cursor tool on the left, so points can be carried between the charts' coordinates. Drags
 * run through a replaceable drag service; DragServiceScope installs a recording one that counts
 * drags, keeps the last form, source, data and image, and can run code mid-drag.
 */
#include "chart/chart_cursor_tool.h"
#include "chart/chart_drag_drop.h"
#include "chart/chart_select_tool.h"
#include "chart/chart_series.h"
#include "chart/kw_chart.h"
#include "chart_test_support.h"
#include "common/error.h"
#include "common/gui/ui_services.h"
#include "support/recording_ui_scope.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::chart::testing::DragServiceScope;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;
using lumora::chart::testing::RecordingDragService;

namespace {

// A tool that moves by drop, as a polygon tool does: it records where it was dropped.
class DropMovingTool : public TKwHorCursorTool {
public:
    using TKwHorCursorTool::TKwHorCursorTool;
    // Answering true makes a chart offer MoveAction when this tool is dragged over its own chart.
    bool MovesByDrop() const override { return true; }
    void DropMoveTo(QPointF point) override { droppedAt = point; }
    void MouseUp(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, float x,
                 float y) override {
        ++releases;
        TKwHorCursorTool::MouseUp(sender, button, shift, x, y);
    }
    // Starts at (-1, -1) so any real drop point shows up.
    QPointF droppedAt{-1, -1};
    int releases = 0;
};

struct ChartPair : ::testing::Test {
    void SetUp() override {
        window.resize(800, 400);
        left = new TKwChart(&window);
        right = new TKwChart(&window);
        left->setGeometry(0, 0, 400, 400);
        right->setGeometry(400, 0, 400, 400);
        window.show();
        tool = left->AddTool<TKwHorCursorTool>();
    }
    // Frees any outline a test left current, so none leaks into the next test.
    void TearDown() override { FreeCurrentDragControl(); }
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    QWidget window;
    TKwChart* left = nullptr;
    TKwChart* right = nullptr;
    TKwHorCursorTool* tool = nullptr;
};

} // namespace

TEST(DragImages, EmptyAndTextPictures) {
    // A zero size gives the smallest picture, 8 x 10; a real size is kept and fully transparent.
    EXPECT_EQ(EmptyDragImage(0, 0).size(), QSize(8, 10));
    EXPECT_EQ(EmptyDragImage(300, 200).size(), QSize(300, 200));
    EXPECT_EQ(qAlpha(EmptyDragImage(300, 200).pixel(150, 100)), 0);
    const QImage empty = TextDragImage(QString());
    EXPECT_EQ(empty.size(), QSize(8, 10));
    // An empty text gives the same 8 x 10 size, filled white.
    EXPECT_EQ(Pixel(empty, 4, 5), 0xFFFFFFFFu);
    const QImage text = TextDragImage(QStringLiteral("CD45 FITC"));
    EXPECT_GT(text.width(), 30);
    bool dark = false;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            dark = dark || qGray(text.pixel(x, y)) < 100;
    EXPECT_TRUE(dark) << "the text is drawn in black";
    QImage given(20, 30, QImage::Format_ARGB32);
    EXPECT_EQ(DragImageOrEmpty(given, 5, 5).size(), QSize(20, 30));
    // A given picture is used as it is; a null one becomes an empty picture with the minimum
    // height applied: 50 x 5 asked gives 50 x 10.
    EXPECT_EQ(DragImageOrEmpty(QImage(), 50, 5).size(), QSize(50, 10));
}

TEST(DragControlTest, TheGrabPointFollowsTheWrittenPoint) {
    QWidget owner;
    owner.resize(300, 300);
    // The control sits on the rectangle (10, 10, 40, 20); the grab point (30, 25) is kept as an
    // offset from the rectangle's corner, (30 - 10, 25 - 10) = (20, 15).
    auto* control = new TDragControl(&owner, QPolygonF({{0, 0}, {40, 0}, {40, 20}}),
                                     QRectF(10, 10, 40, 20), 30, 25);
    EXPECT_EQ(control->parentWidget(), &owner);
    EXPECT_EQ(control->geometry(), QRect(10, 10, 40, 20));
    EXPECT_EQ(control->Offset, QPointF(20, 15));
    // It lets mouse events pass, so the outline never takes the drop from the chart below it.
    EXPECT_TRUE(control->testAttribute(Qt::WA_TransparentForMouseEvents));
    control->SetTopLeft(QPointF(100, 50));
    // SetTopLeft places the grab point on the given point: (100 - 20, 50 - 15) = (80, 35).
    EXPECT_EQ(control->TopLeft(), QPointF(80, 35));
    // Local points are shifted by the top left: (1, 2) becomes (81, 37).
    EXPECT_EQ(control->LocalToParent(QPointF(1, 2)), QPointF(81, 37));
}

// The polygon is a 90 x 1 strip at row 20; rendering it over grey shows only the outline and its
// halo.
TEST(DragControlTest, PaintsABlackLineWithAWhiteHalo) {
    QWidget owner;
    owner.resize(100, 100);
    TDragControl control(&owner, QPolygonF({{5, 20}, {95, 20}, {95, 21}, {5, 21}}),
                         QRectF(0, 0, 100, 40), 0, 0);
    QImage image(100, 40, QImage::Format_ARGB32);
    image.fill(0xFF808080u);
    control.render(&image, {}, {}, QWidget::DrawChildren);
    EXPECT_EQ(image.pixel(50, 20), 0xFF000000u) << "the black line";
    EXPECT_EQ(image.pixel(50, 19), 0xFFFFFFFFu) << "its white halo";
    EXPECT_EQ(image.pixel(50, 5), 0xFF808080u) << "the rest stays see-through";
}

// The control is a child of its owner, so destroying the owner destroys it and the current
// reference must read null afterwards.
TEST(DragControlTest, CurrentReferenceEmptiesWhenItsChartGoes) {
    auto owner = std::make_unique<QWidget>();
    SetCurrentDragControl(new TDragControl(owner.get(), {}, QRectF(0, 0, 10, 10), 0, 0));
    EXPECT_NE(CurrentDragControl(), nullptr);
    owner.reset();
    EXPECT_EQ(CurrentDragControl(), nullptr);
    FreeCurrentDragControl(); // nothing left to free
}

// A null picture is replaced by a transparent one the size of the chart, 400 x 400, the form is
// the chart's top window and the source the chart.
TEST_F(ChartPair, ControlDragRunsFromTheChartsWindowWithATransparentPictureThenEnds) {
    DragServiceScope drag;
    SetCurrentDragControl(new TDragControl(left, {}, QRectF(10, 10, 20, 20), 15, 15));
    bool controlDuringDrag = false;
    // Checked mid-drag: the outline stays current while the drag runs and is freed only when it
    // ends.
    drag.service->whileDragging = [&] { controlDuringDrag = CurrentDragControl() != nullptr; };
    StartControlDrag(left, QImage(), TDragData{tool, nullptr});
    ASSERT_EQ(drag.service->drags, 1);
    EXPECT_EQ(drag.service->lastForm, &window);
    EXPECT_EQ(drag.service->lastSource, left);
    EXPECT_EQ(drag.service->lastData.Tool, tool);
    EXPECT_EQ(drag.service->lastImage.size(), QSize(400, 400));
    EXPECT_EQ(qAlpha(drag.service->lastImage.pixel(200, 200)), 0);
    EXPECT_TRUE(controlDuringDrag);
    EXPECT_EQ(CurrentDragControl(), nullptr) << "the chart's drag end freed it";
}

TEST_F(ChartPair, WithoutADragServiceNothingStartsAndTheOutlineStays) {
    // SetDragService hands back the previous service so it can be put back at the end.
    auto saved = SetDragService(nullptr);
    SetCurrentDragControl(new TDragControl(left, {}, QRectF(10, 10, 20, 20), 15, 15));
    StartControlDrag(left, QImage(), TDragData{tool, nullptr});
    EXPECT_NE(CurrentDragControl(), nullptr);
    SetDragService(std::move(saved));
}

// The data carries the left chart's tool, so dropping it on the right chart is a link.
TEST_F(ChartPair, DragOverLinksAnotherChartsToolAndMovesTheOutline) {
    auto* outline = new TDragControl(left, {}, QRectF(10, 10, 20, 20), 15, 15);
    SetCurrentDragControl(outline);
    EXPECT_EQ(right->ChartDragOver(TDragData{tool, nullptr}, QPointF(50, 60)), Qt::LinkAction);
    // The outline lives on the left chart: the point is carried over into its coordinates.
    EXPECT_EQ(outline->TopLeft(), QPointF(400 + 50 - 5, 60 - 5));
    EXPECT_EQ(left->ChartDragOver(TDragData{tool, nullptr}, QPointF(50, 60)), Qt::IgnoreAction)
        << "a cursor does not move by drop";
    // The outline follows even when the drop would be refused.
    EXPECT_EQ(outline->TopLeft(), QPointF(45, 55));
    auto* mover = left->AddTool<DropMovingTool>();
    EXPECT_EQ(left->ChartDragOver(TDragData{mover, nullptr}, QPointF(1, 1)), Qt::MoveAction);
    // Data without a tool is refused.
    EXPECT_EQ(left->ChartDragOver(TDragData{}, QPointF(1, 1)), Qt::IgnoreAction);
}

TEST_F(ChartPair, DropMovesTheOwnToolOrLinksAnotherChartsAndFreesTheOutline) {
    auto* mover = left->AddTool<DropMovingTool>();
    left->Draw();
    SetCurrentDragControl(new TDragControl(left, {}, QRectF(10, 10, 20, 20), 15, 15));
    // A drop of a chart's own drop-moving tool hands the point to the tool unchanged and frees the
    // outline.
    left->ChartDragDrop(TDragData{mover, nullptr}, QPointF(120, 90));
    EXPECT_EQ(mover->droppedAt, QPointF(120, 90));
    EXPECT_EQ(CurrentDragControl(), nullptr);

    int links = 0;
    // A drop of another chart's tool goes to the receiving chart's link handler with that chart,
    // the data and the drop point.
    right->OnDragDropLink = [&](ChartCore* sender, const TDragData& data, QPointF p) {
        ++links;
        EXPECT_EQ(sender, right);
        EXPECT_EQ(data.Tool, mover);
        EXPECT_EQ(p, QPointF(7, 8));
    };
    SetCurrentDragControl(new TDragControl(left, {}, QRectF(10, 10, 20, 20), 15, 15));
    right->ChartDragDrop(TDragData{mover, nullptr}, QPointF(7, 8));
    EXPECT_EQ(links, 1);
    EXPECT_EQ(CurrentDragControl(), nullptr);
}

// The chart's Qt handlers turn TDragMimeData into chart drags: the enter event is accepted as a
// link and the drop reaches the link handler, while a plain text drag is refused.
TEST_F(ChartPair, QtDropEventsReachTheChart) {
    int links = 0;
    right->OnDragDropLink = [&](ChartCore*, const TDragData&, QPointF) { ++links; };
    TDragMimeData mime(TDragData{tool, nullptr});
    QDragEnterEvent enter(QPoint(30, 40), Qt::LinkAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(right, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::LinkAction);
    QDropEvent drop(QPointF(30, 40), Qt::LinkAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(right, &drop);
    EXPECT_EQ(links, 1);
    QMimeData foreign;
    foreign.setText(QStringLiteral("x"));
    QDragEnterEvent other(QPoint(30, 40), Qt::CopyAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(right, &other);
    EXPECT_FALSE(other.isAccepted()) << "only chart drags";
}

// The first link throws a lumora::Error; the chart must catch it, show it through the UI services
// with the title Error, still accept the drop and free the outline. The second round succeeds, so
// two links run and exactly one message is recorded.
TEST_F(ChartPair, ADropWhoseReceiverFailsShowsTheErrorAndEndsTheDrag) {
    lumora::support::RecordingUiScope ui;
    int links = 0;
    right->OnDragDropLink = [&](ChartCore*, const TDragData&, QPointF) {
        if (++links == 1)
            throw lumora::Error("Cannot link the cursor");
    };
    TDragMimeData mime(TDragData{tool, nullptr});
    for (int i = 0; i < 2; ++i) {
        SetCurrentDragControl(new TDragControl(left, {}, QRectF(10, 10, 20, 20), 15, 15));
        QDragEnterEvent enter(QPoint(30, 40), Qt::LinkAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(right, &enter);
        QDropEvent drop(QPointF(30, 40), Qt::LinkAction, &mime, Qt::LeftButton, {});
        // A plain QApplication delivers it: nothing catches an error the chart lets through.
        ASSERT_NO_THROW(QApplication::sendEvent(right, &drop));
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(CurrentDragControl(), nullptr) << "the outline goes with a failed drop too";
    }
    EXPECT_EQ(links, 2);
    EXPECT_EQ(ui->Calls(), (std::vector<lumora::common::RecordingUiServices::Call>{
                               {"ShowMessage", {"Cannot link the cursor", "Error"}}}));
}

TEST_F(ChartPair, RightClickPopsUpTheMenuAtThePressPoint) {
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    left->PopupMenu = &menu;
    left->Draw();
    // 30 pixels right of the panel centre, away from the cursor at 0.5, so the click reaches the
    // chart rather than the tool.
    const QPoint p = left->PanelRect().center().toPoint() + QPoint(30, 0); // off the cursor
    QTest::mouseClick(left, Qt::RightButton, {}, p);
    EXPECT_TRUE(menu.isVisible());
    // The chart marks the menu with itself as the popupComponent property so menu actions can find
    // the chart.
    EXPECT_EQ(menu.property("popupComponent").value<QObject*>(), left);
    menu.hide();
    QTest::mouseClick(left, Qt::LeftButton, {}, p);
    EXPECT_FALSE(menu.isVisible()) << "only the right button";
}

TEST_F(ChartPair, StandInDragsEndThroughTheDragControlsEvent) {
    DragServiceScope drag;
    auto* control = new TDragControl(left, {}, QRectF(10, 10, 60, 40), 15, 15);
    SetCurrentDragControl(control);
    int ends = 0;
    QObject* endSender = nullptr;
    control->OnDragEnd = [&](QObject* sender) {
        ++ends;
        endSender = sender;
    };
    QWidget* standInParent = nullptr;
    QPoint standInPos;
    drag.service->whileDragging = [&] {
        auto* source = qobject_cast<QWidget*>(drag.service->lastSource);
        ASSERT_NE(source, nullptr);
        standInParent = source->parentWidget();
        standInPos = source->pos();
    };
    control->BeginDrag(QPointF(5, 6), TDragData{tool, nullptr});
    ASSERT_EQ(drag.service->drags, 1);
    EXPECT_EQ(drag.service->lastData.Tool, tool);
    EXPECT_EQ(standInParent, control) << "a child of the drag control";
    EXPECT_EQ(standInPos, QPoint(5, 6));
    EXPECT_EQ(drag.service->lastSource, endSender) << "the stand-in is the sender";
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(CurrentDragControl(), nullptr) << "freed, and its event still ran";
}

TEST_F(ChartPair, TextAndMadeOnDemandDragPictures) {
    DragServiceScope drag;
    auto* control = new TDragControl(left, {}, QRectF(10, 10, 60, 40), 15, 15);
    QObject* label = nullptr;
    QObject* labelOwner = nullptr;
    drag.service->whileDragging = [&] {
        label = drag.service->lastData.Object;
        labelOwner = label != nullptr ? label->parent() : nullptr;
    };
    // A text drag uses the form as source, drags a label the form owns, and shows TextDragImage of
    // the text.
    control->BeginDrag(&window, QStringLiteral("CD3"), 5, 5);
    // Cleared so later drags do not read the data as a label again.
    drag.service->whileDragging = nullptr;
    ASSERT_EQ(drag.service->drags, 1);
    EXPECT_EQ(drag.service->lastForm, &window);
    EXPECT_EQ(drag.service->lastSource, &window) << "the form is the drag's source";
    EXPECT_EQ(labelOwner, &window) << "the dragged data is a label the form holds";
    EXPECT_NE(label, control);
    EXPECT_EQ(drag.service->lastImage, TextDragImage(QStringLiteral("CD3")));
    QImage made(33, 44, QImage::Format_ARGB32);
    made.fill(Qt::red);
    // The function is called to make the drag picture.
    control->BeginDrag([&] { return made; }, TDragData{tool, nullptr});
    EXPECT_EQ(drag.service->lastImage, made);
    // A null picture with tool data makes the control the source and gives a picture of the
    // control's size, 60 x 40.
    control->BeginDrag(QImage(), TDragData{tool, nullptr});
    EXPECT_EQ(drag.service->lastSource, control);
    EXPECT_EQ(drag.service->lastImage.size(), QSize(60, 40));
    // A null picture with a form drags the control itself as data from the form, with the smallest
    // empty picture, 8 x 10.
    control->BeginDrag(&window, QImage());
    EXPECT_EQ(drag.service->lastSource, &window);
    EXPECT_EQ(drag.service->lastData.Object, control);
    EXPECT_EQ(drag.service->lastImage.size(), QSize(8, 10));
    // This control was never made current, so the test frees it.
    delete control;
}

// The select tool's own handlers move and free the current outline like the chart's do.
TEST_F(ChartPair, SelectToolsOwnDragHandlersMoveAndFreeTheOutline) {
    auto* polygon = left->AddTool<TKwSelectTool>();
    auto* outline = new TDragControl(left, QPolygonF(), QRectF(10, 10, 60, 40), 30, 25);
    SetCurrentDragControl(outline);
    Qt::DropAction operation = Qt::CopyAction;
    polygon->DragOver(nullptr, QPointF(100, 50), operation);
    // Grab offset (30 - 10, 25 - 10) = (20, 15), so the point (100, 50) gives a top left of (80,
    // 35).
    EXPECT_EQ(outline->pos(), QPoint(80, 35)) << "the grab point (20, 15 in) lands on the point";
    EXPECT_EQ(operation, Qt::CopyAction) << "the operation is left alone";
    // An outline owned by another control follows in that control's coordinates.
    auto* other = new TDragControl(right, QPolygonF(), QRectF(0, 0, 10, 10), 0, 0);
    SetCurrentDragControl(other);
    polygon->DragOver(nullptr, QPointF(420, 30), operation);
    // The point (420, 30) in left-chart coordinates is (20, 30) on the right chart, and this
    // outline has no grab offset.
    EXPECT_EQ(other->pos(), QPoint(20, 30)) << "the right chart starts 400 pixels further";
    // Freed by hand because it is no longer the current control.
    delete outline;
    polygon->DragDrop(nullptr, QPointF(420, 30));
    EXPECT_EQ(CurrentDragControl(), nullptr) << "freed and emptied";
    polygon->DragOver(nullptr, QPointF(1, 1), operation); // no outline: nothing happens
}

// SetSize resizes the widget itself, and the next Draw builds a Buffer of the new size.
TEST(ChartWidgetSize, SetSizeSizesTheWidget) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    TKwChart chart;
    chart.resize(400, 300);
    chart.SetSize(500, 200);
    EXPECT_EQ(chart.size(), QSize(500, 200));
    EXPECT_EQ(chart.Width(), 500);
    EXPECT_EQ(chart.Height(), 200);
    chart.Draw();
    EXPECT_EQ(chart.Buffer.size(), QSize(500, 200));
}
