#pragma once
// Shared pieces of the chart tests: a text measurer with fixed glyph sizes (so layouts do not
// depend on the machine's fonts) and a headless chart of a given size.
#include "chart/chart_core.h"
#include "chart/chart_drag_drop.h"
#include "chart/chart_text.h"
#include "support/shots.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPolygonF>
#include <functional>
#include <memory>
#include <vector>

namespace lumora::chart::testing {

// Every character is `charWidth` wide and every line `lineHeight` high at a 12-pixel font;
// other font sizes scale both.
class FixedMeasurer : public TextMeasurer {
public:
    FixedMeasurer(double charWidth = 7, double lineHeight = 15)
        : charWidth_(charWidth), lineHeight_(lineHeight) {}
    QSizeF Extent(const QFont& font, const QString& text) const override {
        const double scale = (font.pixelSize() > 0 ? font.pixelSize() : 12) / 12.0;
        return QSizeF(charWidth_ * scale * text.size(), lineHeight_ * scale);
    }

private:
    double charWidth_;
    double lineHeight_;
};

using lumora::support::SaveShot;

inline QRgb Pixel(const QImage& image, int x, int y) {
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// Size w x h, white, showing X 0 .. 100 and Y 0 .. 10 without auto-scaling, drawn.
inline void ShowFixedRange(ChartCore& chart, int w = 400, int h = 300) {
    chart.SetSize(w, h);
    chart.SetBackColor(0xFFFFFFFFu);
    chart.SetXAutoScale(false);
    chart.SetYAutoScale(false);
    chart.Range.MinX = 0;
    chart.Range.MaxX = 100;
    chart.Range.MinY = 0;
    chart.Range.MaxY = 10;
    chart.Draw();
}

// A headless chart that records the drags its tools start instead of running them.
class DragRecordingChart : public ChartCore, public TKwChartHost {
public:
    DragRecordingChart() { SetHost(this); }
    struct Drag {
        TKwTool* tool = nullptr;
        QPolygonF outline;
        QRectF rect;
        QPointF grab;
    };
    void StartToolDrag(TKwTool* tool, const QPolygonF& outline, const QRectF& rect,
                       QPointF grab) override {
        drags.push_back({tool, outline, rect, grab});
    }
    std::vector<Drag> drags;
};

// A drag service that records the drag and, while it "runs", lets the test act (move over and
// drop on charts) before it returns.
class RecordingDragService : public DragService {
public:
    void StartDrag(QWidget* form, QObject* source, const TDragData& data,
                   const QImage& image) override {
        ++drags;
        lastForm = form;
        lastSource = source;
        lastData = data;
        lastImage = image;
        if (whileDragging)
            whileDragging();
    }
    int drags = 0;
    QWidget* lastForm = nullptr;
    QObject* lastSource = nullptr;
    TDragData lastData;
    QImage lastImage;
    std::function<void()> whileDragging;
};

struct DragServiceScope {
    DragServiceScope() {
        auto s = std::make_unique<RecordingDragService>();
        service = s.get();
        previous = SetDragService(std::move(s));
    }
    ~DragServiceScope() { SetDragService(std::move(previous)); }
    RecordingDragService* service;
    std::unique_ptr<DragService> previous;
};

} // namespace lumora::chart::testing
