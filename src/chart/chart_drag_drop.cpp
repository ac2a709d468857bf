#include "chart/chart_drag_drop.h"

#include <QDrag>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace lumora::chart {

namespace {

// The real service: the QDrag is owned by the source, or the form when there is no source, and
// exec blocks until the user drops or cancels.
class QtDragService : public DragService {
public:
    void StartDrag(QWidget* form, QObject* source, const TDragData& data,
                   const QImage& image) override {
        auto* drag = new QDrag(source != nullptr ? source : form);
        auto* mime = new TDragMimeData(data);
        // An empty payload is set under the private format so that the drag advertises a type; the
        // TDragData travels only inside the TDragMimeData object.
        mime->setData(TDragMimeData::Format(), QByteArray());
        drag->setMimeData(mime);
        drag->setPixmap(QPixmap::fromImage(image));
        drag->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction);
    }
};

// A stand-in dragged for a drag control; its drag end goes to DragEndHandler. Freed after the
// drag.
class DragStandIn : public QWidget, public TDragEndTarget {
public:
    // The drag control is held through a QPointer, so it reads as null once that control has been
    // freed.
    DragStandIn(QWidget* parent, TDragControl* tagObject) : QWidget(parent), tag_(tagObject) {}
    void DragEnd() override {
        // The handler frees the drag control, which may be this stand-in's parent; the stand-in
        // stays alive as the event's sender and is freed by whoever started the drag.
        setParent(nullptr);
        // tag_ may already be null here; DragEndHandler then frees the current drag control and
        // runs no event.
        DragEndHandler(this, tag_);
    }

private:
    QPointer<TDragControl> tag_;
};

// Created on first use, so a QDrag-based service is installed until SetDragService replaces it.
std::unique_ptr<DragService>& InstalledService() {
    static std::unique_ptr<DragService> service = std::make_unique<QtDragService>();
    return service;
}

// A QPointer, so the current reference empties by itself when the widget is destroyed elsewhere.
QPointer<TDragControl>& CurrentControl() {
    static QPointer<TDragControl> control;
    return control;
}

void RunDrag(QWidget* form, QObject* source, const TDragData& data, const QImage& image) {
    DragService* service = CurrentDragService();
    // With no service nothing starts and no DragEnd is sent.
    if (service == nullptr)
        return;
    // The source may be destroyed while the drag runs; the guard is checked before DragEnd so a
    // freed source is never called.
    const QPointer<QObject> guard(source);
    service->StartDrag(form, source, data, image);
    if (guard)
        if (auto* target = dynamic_cast<TDragEndTarget*>(guard.data()))
            target->DragEnd();
}

} // namespace

DragService* CurrentDragService() {
    return InstalledService().get();
}

std::unique_ptr<DragService> SetDragService(std::unique_ptr<DragService> service) {
    // The swap leaves the new service installed and hands back the old one; passing nullptr turns
    // drags off.
    std::swap(service, InstalledService());
    return service;
}

TDragControl::TDragControl(QWidget* owner, const QPolygonF& polygon, const QRectF& r, float mouseX,
                           float mouseY)
    : QWidget(owner), Polygon(polygon) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(QRect(r.topLeft().toPoint(), r.size().toSize()));
    show();
    raise();
    // Example: r's top-left at (10, 20) and the mouse at (15, 30) give Offset (5, 10);
    // SetTopLeft((100, 100)) then moves the control to (95, 90).
    Offset = QPointF(mouseX, mouseY) - r.topLeft();
}

void TDragControl::SetTopLeft(QPointF p) {
    const QPointF at = p - Offset;
    move(int(std::nearbyint(at.x())), int(std::nearbyint(at.y())));
}

QPointF TDragControl::LocalToParent(QPointF p) const {
    return parentWidget() != nullptr ? mapToParent(p) : p;
}

void TDragControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 3));
    painter.drawPolygon(Polygon);
    // The wide white pass goes first and the thin black line on top, which gives the halo.
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.drawPolygon(Polygon);
}

void TDragControl::BeginDrag(QWidget* form, const QImage& bitmap) {
    StartFormDrag(this, form, bitmap);
}

void TDragControl::BeginDrag(QWidget* form, const QString& text, float x, float y) {
    const QPointF p = mapTo(window(), QPointF(x, y));
    const QImage image = TextDragImage(text);
    // A label owned by the form but not shown on it; the form is the drag's source and the
    // label its data.
    const QPointer<DragStandIn> standIn = new DragStandIn(form, this);
    standIn->hide();
    standIn->move((p - QPointF(image.width(), image.height())).toPoint());
    StartFormDrag(standIn, form, image);
    delete standIn.data();
}

void TDragControl::BeginDrag(const TDragData& data) {
    // The picture is a snapshot of this control, or a transparent one of its size when the grab is
    // empty.
    const QImage image = DragImageOrEmpty(grab().toImage(), width(), height());
    if (QWidget* form = ParentForm(this))
        RunDrag(form, this, data, image);
}

void TDragControl::BeginDrag(const QImage& bitmap, const TDragData& data) {
    StartControlDrag(this, bitmap, data);
}

// The drag may free this control (through the current drag control): nothing of it is used
// after the drag.
void TDragControl::BeginDrag(const QImage& bitmap, QPointF topLeft, const TDragData& data) {
    const QPointer<DragStandIn> standIn = new DragStandIn(this, this);
    standIn->move(topLeft.toPoint());
    standIn->show();
    StartControlDrag(standIn, bitmap, data);
    delete standIn.data();
}

void TDragControl::BeginDrag(QPointF topLeft, const TDragData& data) {
    BeginDrag(QImage(), topLeft, data);
}

void TDragControl::BeginDrag(const TBitmapCreator& bitmap, const TDragData& data) {
    const QPointer<DragStandIn> standIn = new DragStandIn(this, this);
    standIn->hide();
    // The creator is called only when it is set; an empty one gives the default transparent
    // picture.
    StartControlDrag(standIn, bitmap ? bitmap() : QImage(), data);
    delete standIn.data();
}

void DragEndHandler(QObject* sender, TDragControl* tagObject) {
    // Read before freeing: the tag object may be the current drag control itself.
    const TDragEndEvent event = tagObject != nullptr ? tagObject->OnDragEnd : TDragEndEvent();
    FreeCurrentDragControl();
    // The event runs after the free, so it sees CurrentDragControl() as null.
    if (event)
        event(sender);
}

TDragControl* CurrentDragControl() {
    return CurrentControl().data();
}

void SetCurrentDragControl(TDragControl* control) {
    CurrentControl() = control;
}

void FreeCurrentDragControl() {
    // Deleting null is a no-op; the reference is emptied explicitly as well.
    delete CurrentControl().data();
    CurrentControl() = nullptr;
}

QImage EmptyDragImage(int w, int h) {
    // The 8 x 10 floor keeps the picture non-empty even for zero or negative sizes.
    QImage image(std::max(w, 8), std::max(h, 10), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage DragImageOrEmpty(const QImage& bitmap, int w, int h) {
    return bitmap.isNull() ? EmptyDragImage(w, h) : bitmap;
}

QImage TextDragImage(const QString& text) {
    // A 1 x 1 scratch image gives a painter whose default font does the measuring; empty text
    // gives an empty box and so the 8 x 10 minimum.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter measure(&scratch);
    const QRectF box = text.isEmpty() ? QRectF()
                                      : QFontMetricsF(measure.font(), &scratch)
                                            .boundingRect(QRectF(0, 0, 10000, 10000),
                                                          Qt::AlignLeft | Qt::AlignTop, text);
    measure.end();
    // Example: a 37.2 x 15 text box gives a 42 x 17 picture.
    const int w = std::max(int(std::ceil(box.width())) + 4, 8);
    const int h = std::max(int(std::ceil(box.height())) + 2, 10);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, text);
    return image;
}

QWidget* ParentForm(QWidget* control) {
    return control != nullptr ? control->window() : nullptr;
}

void StartFormDrag(QWidget* control, QWidget* form, const QImage& bitmap) {
    // A null bitmap is replaced with the 8 x 10 transparent minimum, since 0 x 0 is passed as the
    // fallback size.
    RunDrag(form, form, TDragData{nullptr, control}, DragImageOrEmpty(bitmap, 0, 0));
}

void StartControlDrag(QWidget* control, const QImage& bitmap, const TDragData& data) {
    QWidget* form = ParentForm(control);
    if (form == nullptr)
        return;
    RunDrag(form, control, data, DragImageOrEmpty(bitmap, control->width(), control->height()));
}

} // namespace lumora::chart
