#pragma once
// Dragging chart tools with the platform's drag and drop: the outline control that follows the
// mouse during a drag, the drag pictures, and the routines that start a drag.
//
// Drags start through an injectable DragService (the real one runs QDrag; tests install their
// own, since QDrag::exec returns at once without a display). The dragged value is a TDragData,
// carried inside the process by TDragMimeData. A start call returns when the drag has ended;
// the source then gets its drag-end notification (TDragEndTarget).
//
// CurrentDragControl is the one outline of the running drag. It is a child widget of the chart
// it was made on (freed with it); the reference empties itself when that happens.
#include <QImage>
#include <QMimeData>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>

namespace lumora::chart {

class TKwTool;

// What a drag carries: a chart tool, or any object (a control).
struct TDragData {
    TKwTool* Tool = nullptr;
    QObject* Object = nullptr;
};

class TDragMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit TDragMimeData(const TDragData& data) : Data(data) {}
    // The format other programs see; the value itself never leaves the process.
    static QString Format() { return QStringLiteral("application/x-lumora-chart-drag"); }
    TDragData Data;
};

// A source told when its drag has ended, dropped or not.
class TDragEndTarget {
public:
    virtual ~TDragEndTarget() = default;
    virtual void DragEnd() = 0;
};

class DragService {
public:
    virtual ~DragService() = default;
    // Runs a drag from form with source, data and picture; returns when it has ended.
    virtual void StartDrag(QWidget* form, QObject* source, const TDragData& data,
                           const QImage& image) = 0;
};

// The installed service (the QDrag one unless replaced); nullptr means drag and drop is not
// offered, and no drag starts.
DragService* CurrentDragService();
// Installs a service and returns the previous one.
std::unique_ptr<DragService> SetDragService(std::unique_ptr<DragService> service);

// A drag picture made on demand.
using TBitmapCreator = std::function<QImage()>;
using TDragEndEvent = std::function<void(QObject* sender)>;

// The outline of what is dragged: a black line with a white halo, visible on any background.
// The mouse passes through it.
class TDragControl : public QWidget {
    Q_OBJECT
public:
    // Placed on owner at r's top-left with r's size; (mouseX, mouseY) is the grab point in the
    // owner's coordinates.
    TDragControl(QWidget* owner, const QPolygonF& polygon, const QRectF& r, float mouseX,
                 float mouseY);

    // The grab point relative to the control's top-left corner.
    QPointF Offset;
    // The outline in the control's own coordinates.
    QPolygonF Polygon;

    QPointF TopLeft() const { return pos(); }
    // The control moves so that its grab point lands on p.
    void SetTopLeft(QPointF p);
    // A point of the control in its parent's coordinates (unchanged without a parent).
    QPointF LocalToParent(QPointF p) const;

    // Ways to start a drag from this control. The ones with a form drag from the form, the form
    // being the source and this control (or a text label the form holds, unshown) the data. The
    // ones that drag a child of this control end through DragEndHandler: the current drag
    // control is freed, then OnDragEnd runs with the child as sender.
    void BeginDrag(QWidget* form, const QImage& bitmap);
    void BeginDrag(QWidget* form, const QString& text, float x, float y);
    void BeginDrag(const TDragData& data);
    void BeginDrag(const QImage& bitmap, const TDragData& data);
    void BeginDrag(const QImage& bitmap, QPointF topLeft, const TDragData& data);
    void BeginDrag(QPointF topLeft, const TDragData& data);
    void BeginDrag(const TBitmapCreator& bitmap, const TDragData& data);

    TDragEndEvent OnDragEnd;

protected:
    void paintEvent(QPaintEvent* event) override;
};

TDragControl* CurrentDragControl();
// Stores control as the current one (the previous one is not freed).
void SetCurrentDragControl(TDragControl* control);
// Frees the current drag control, if any, and empties the reference.
void FreeCurrentDragControl();

// A fully transparent picture of max(w, 8) x max(h, 10) pixels.
QImage EmptyDragImage(int w, int h);
// bitmap when it is not empty, else EmptyDragImage(w, h).
QImage DragImageOrEmpty(const QImage& bitmap, int w, int h);
// The text in black on white, 2 pixels of room across and 1 pixel up and down (at least 8 x 10).
QImage TextDragImage(const QString& text);

// The window of control (nullptr when it is on none).
QWidget* ParentForm(QWidget* control);
// A drag from form with form as source and control as data.
void StartFormDrag(QWidget* control, QWidget* form, const QImage& bitmap);
// A drag of data from control's window with control as source; the picture defaults to a
// transparent one of the control's size. Nothing without a window or a drag service.
void StartControlDrag(QWidget* control, const QImage& bitmap, const TDragData& data);
// The end of a stand-in's drag: the drag-end event of the drag control that started it is taken
// first, the current drag control freed, then the event runs with sender.
void DragEndHandler(QObject* sender, TDragControl* tagObject);

} // namespace lumora::chart
