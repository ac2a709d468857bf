// The axes' labels, room and painting, worked out against the chart they belong to: these read
// its range, style, mapping and canvases, so they sit above the chart core, not beside the
// axis type.
#include "chart/chart_axes.h"

#include "chart/chart_core.h"
#include "chart/chart_cursor_tool.h"
#include "chart/chart_drawing.h"
#include "chart/chart_text.h"
#include "common/error.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace lumora::chart {

namespace {

// The largest finite float. CreateLogLabels converts ± this value to get the axis-unit limits of
// printable values.
constexpr double kMaxSingle = 3.4028234663852886e38;

double RoundTo0(double v) {
    // Rounds in the current rounding mode; under the default mode, ties go to even.
    return std::nearbyint(v);
}

float RoundF(double v) {
    return float(std::nearbyint(v));
}

// Equal within the default relative tolerance of 1e-12.
bool SameValue(double a, double b) {
    // The tolerance has a floor of 1e-12. For a = 1000, the tolerance is 1e-9, so 1000.0000000005
    // counts as equal.
    const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= eps;
}

bool Finite(double v) {
    return std::isfinite(v);
}

// Stroke and fill of everything an axis draws: black on light, white on dark backgrounds.
void PrepareAxisCanvas(common::Canvas& canvas, const ChartCore& chart) {
    const TAlphaColor c = ContrastTextColor(chart.Style.BackColor);
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Stroke().Color = c;
    canvas.Stroke().Thickness = 1.0f;
    canvas.Stroke().Dash = common::StrokeDash::Solid;
    canvas.Fill().Kind = common::BrushKind::Solid;
    canvas.Fill().Color = c;
}

TAlphaColor GridColor(const ChartCore& chart) {
    // Keeps the axis colour's RGB and sets the top byte, the alpha, to 0x40 out of 0xFF, so the
    // grid is a faint version of the text colour.
    return (ContrastTextColor(chart.Style.BackColor) & 0x00FFFFFFu) | 0x40000000u;
}

// Grid lines across the panel at the shown labels; a line closer than 10 px to the one before is
// left out. position maps a label value to pixels; line draws at that pixel.
template <typename Labels, typename Position, typename Line>
void PaintGridLines(ChartCore& chart, const Labels& labels, Position position, Line line) {
    common::Canvas& canvas = chart.BufferCanvas();
    if (!canvas.BeginScene())
        return;
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Stroke().Thickness = 1.0f;
    const TAlphaColor colour = GridColor(chart);
    canvas.Stroke().Color = colour;
    const QRectF panel = chart.PanelRect();
    // Only labels with text count and move last. Spacing is therefore measured from the previous
    // shown label, not the previous drawn line. For example, with last at 100 and p at 108, no
    // line is drawn, but last becomes 108.
    float last = 0;
    for (const TKwLabel& label : labels) {
        if (!label.ShowText)
            continue;
        const float p = position(label.value);
        if (std::fabs(p - last) > 10)
            line(canvas, panel, p, colour);
        last = p;
    }
    canvas.EndScene();
}

} // namespace

bool TKwAxes::CreateLogLabels(common::Canvas&) {
    if (!log_ || !Visible)
        return false;
    labels.clear();
    labels.Log = true;
    ChartCore& chart = *chart_;
    // On a plain log axis the lower limit is log10 of a negative number, which is NaN, and the
    // upper is about 38.5.
    const float lmin = float(LabelToValue(-kMaxSingle));
    const float lmax = float(LabelToValue(kMaxSingle));
    float& mn = VertAxes ? chart.Range.MinY : chart.Range.MinX;
    float& mx = VertAxes ? chart.Range.MaxY : chart.Range.MaxX;
    const float tol = std::fabs(lmax - lmin) * 0.01f;
    // The range falls back to the data's extent when it strays more than 1% of the limits' span
    // past them, or when it is empty or inverted.
    if (mn < lmin - tol || mx > lmax + tol || !(mn < mx)) {
        mn = VertAxes ? chart.MinYVal() : chart.MinXVal();
        mx = VertAxes ? chart.MaxYVal() : chart.MaxXVal();
    }
    // A comparison with an undefined limit never holds.
    if (mn < lmin)
        mn = lmin;
    if (mn > lmax)
        mn = lmax;
    if (mx < lmin)
        mx = lmin;
    if (mx > lmax)
        mx = lmax;
    // If the range is still empty after clamping, it becomes the whole printable span.
    if (!(mn < mx)) {
        mn = lmin;
        mx = lmax;
    }
    const double a = mn, b = mx;
    if (!Finite(a) || !Finite(b))
        return false;
    const double A = ValueToLabel(a), B = ValueToLabel(b);
    if (!Finite(A) || !Finite(B))
        throw Error("Outrageous Log Scale");
    // Printed values this close to zero are printed as 0; the tolerance is at most 0.1. For A = 1
    // and B = 1000 it is about 0.001.
    const double eps = std::min(0.1, (B - A) * 1e-6);
    auto append = [&](double v, bool showText, bool zero = false) {
        TKwLabel label;
        label.value = float(LabelToValue(v));
        label.ShowText = showText;
        label.Zero = zero;
        labels.push_back(label);
    };
    // A bound on the labels: with a conversion that makes the steps vanish against the values
    // (no progress in whole numbers), the loops below would never end.
    constexpr size_t kMaxLabels = 4096;
    auto full = [&] { return labels.size() >= kMaxLabels; };
    double v = 0;
    // There are three cases. A negative A gives negative decades stepping toward zero, then a zero
    // label, then positive ones. A zero A starts the positive labels from a. A positive A starts
    // at the decade at or below A.
    if (A <= 0) {
        if (A < 0) {
            const double t = std::log10(-A);
            // Take A = -350. Then t ≈ 2.54 and s = 100, so the first label is -100. Next come -90
            // … -10 and then -9 … -1, with text on -100, -10 and -1. After that, s rounds to 0 and
            // the loop ends.
            double s = std::pow(10.0, std::floor(t));
            v = -s;
            append(v, true);
            while (s != 0) {
                while (-s > v && t > v && !full()) {
                    v = RoundTo0(v + s);
                    append(v, SameValue(v, -s));
                }
                s = RoundTo0(s / 10);
                if (RoundTo0(v) >= 0 || v > t)
                    break;
            }
            v = 0;
            append(0, true, true);
        } else {
            v = a;
        }
        double s = 1;
        // The step starts at 1 and grows tenfold per decade: 1 … 10, then 20 … 100, and so on.
        // Text goes on 1 and each power of ten. Because the check is B > v, the last label may lie
        // past B.
        while (s != 0) {
            while (RoundTo0(v) < RoundTo0(s) * 10 && B > v && !full()) {
                v = RoundTo0(v + s);
                append(v, SameValue(v, 10 * s) || SameValue(v, s));
            }
            s = RoundTo0(s * 10);
            if (v >= B || full())
                break;
        }
    } else {
        // Take A = 350 and B = 5000. Values below A are skipped, giving 400 … 1000 and then 2000 …
        // 5000, with text only on 1000.
        double s = std::pow(10.0, std::floor(std::log10(A)));
        v = s;
        while (s != 0) {
            while (v < 10 * s && !SameValue(v, 10 * s) && B > v && !full()) {
                v = v + s;
                if (v < A)
                    continue;
                append(v, SameValue(v, 10 * s));
            }
            // This stops before 10 × s can overflow.
            if (s >= DBL_MAX / 10)
                break;
            s = 10 * s;
            if (v >= B || full())
                break;
        }
    }
    // The printed value is taken back from the stored float, not from v.
    for (TKwLabel& label : labels) {
        double lin = ValueToLabel(label.value);
        if (std::fabs(lin) <= eps)
            lin = 0;
        label.linvalue = float(lin);
    }
    return true;
}

// --- TKwVertAxes ---

TKwVertAxes::TKwVertAxes(ChartCore* aChart) : TKwAxes(aChart) {
    VertAxes = true;
}

QRectF TKwVertAxes::GetClientRect() const {
    const QRectF p = chart_->PanelRect();
    // The strip runs from the Y scale-bar strip's edge to the panel's left edge, over the panel's
    // height.
    return QRectF(QPointF(chart_->Host().YScaleBarStrip(), p.top()), QPointF(p.left(), p.bottom()));
}

void TKwVertAxes::CreateLabels() {
    if (!Visible)
        return;
    common::Canvas& canvas = chart_->BufferCanvas();
    if (log_) {
        CreateLogLabels(canvas);
        return;
    }
    float lo = chart_->Range.MinY, hi = chart_->Range.MaxY;
    // An empty or inverted range is labelled as 0 … 1.
    if (lo >= hi) {
        lo = 0;
        hi = 1;
    }
    const float big = std::max(std::fabs(lo), std::fabs(hi));
    const int h = TextExtentRounded(canvas, QStringLiteral("0")).height();
    labels.clear();
    labels.Log = false;
    if (h <= 0)
        return;
    // This allows about one label per two text heights. A 300 px panel with 15 px text gives 10.
    const double count = std::nearbyint(chart_->PanelRect().height() / h / 2);
    if (!(count > 0))
        return;
    const int n = int(count);
    // For the range 0 … 7 with n = 10, the step is 0.7, which NiceStep rounds to 1, so the labels
    // run 0 … 7.
    const float step = NiceStep((hi - lo) / float(n));
    if (step == 0 || !std::isfinite(step))
        return;
    // Each label is (first index + i) x step: adding the step over and over in single
    // precision drifts past the top value (0 .. 1 by 0.1 would lose its last label).
    const float first = std::ceil(lo / step);
    for (int i = 0;; ++i) {
        float v = (first + float(i)) * step;
        // A value below a millionth of the larger bound is printed as 0.
        if (i > 0 && std::fabs(v) < big * 1e-6f)
            v = 0;
        // At most n + 1 labels are made, since the break comes only once the size exceeds n.
        if (!(v <= hi) || int(labels.size()) > n)
            break;
        TKwLabel label;
        label.value = v;
        label.ShowText = true;
        labels.push_back(label);
    }
}

float TKwVertAxes::GetWidth() {
    float w = 0;
    if (Visible) {
        common::Canvas& canvas = chart_->BufferCanvas();
        double widest = 0;
        for (const TKwLabel& label : labels) {
            const double v = labels.Log ? ValueToLabel(label.value) : double(label.value);
            // Three digits, as Paint prints them ("1.00" is wider than "1.0").
            widest = std::max(widest, NumberExtent(canvas, v, 3).width());
        }
        const QSizeF zero = TextExtentF(canvas, QStringLiteral("0"));
        // The gap beside the numbers is two widths of "0", or two text heights when a caption
        // needs the room.
        const double room =
            Caption.isEmpty() ? 2 * zero.width() : std::nearbyint(2 * zero.height());
        w = float(widest + room + chart_->Style.MarkSize);
        // The numbers end 1.5 marks left of the panel; the icon takes the strip's top-left
        // corner whether drawn or not, so a picture lays out like the chart on screen.
        const double clearOfIcon = CameraIcon().width() + 2 -
                                   double(chart_->Host().YScaleBarStrip()) + widest +
                                   1.5 * chart_->Style.MarkSize;
        w = std::max(w, float(std::ceil(clearOfIcon)));
    }
    // labels.Left is zero or negative: it is how far the turned category texts reach left of the
    // panel.
    return std::max(w, std::fabs(chart_->XAxes->labels.Left));
}

void TKwVertAxes::Paint() {
    if (!Visible)
        return;
    ChartCore& chart = *chart_;
    common::Canvas& canvas = chart.BufferCanvas();
    if (!canvas.BeginScene())
        return;
    PrepareAxisCanvas(canvas, chart);
    const QRectF panel = chart.PanelRect();
    const float markSize = float(chart.Style.MarkSize);
    const float x0 = RoundF(panel.left() - markSize * 3 / 2);
    QRectF reserved;
    // This starts as an empty rectangle at the client rect's bottom and then holds the last number
    // drawn.
    QRectF last(0, GetClientRect().bottom(), 0, 0);
    for (const TKwLabel& label : labels) {
        // The zero label is drawn first, and its rectangle is passed as reserved to every later
        // call.
        if (label.Zero) {
            reserved = VertNumberLabel(canvas, x0, RoundF(chart.Map().YValueToScreen(label.value)),
                                       kAnchorFar, kAnchorCentre, 0, 3, last, reserved);
            break;
        }
    }
    // When the range contains 0 but no label was zero, 0 is printed anyway.
    if (chart.Range.MinY <= 0 && 0 <= chart.Range.MaxY && reserved.height() == 0)
        reserved = VertNumberLabel(canvas, x0, RoundF(chart.Map().YValueToScreen(0)), kAnchorFar,
                                   kAnchorCentre, 0, 3, last, reserved);
    const float left = float(panel.left());
    for (const TKwLabel& label : labels) {
        const float y = RoundF(chart.Map().YValueToScreen(label.value));
        if (label.ShowText) {
            // Logarithmic labels print their printed value at the rounded x0. Linear ones print
            // value at the unrounded position.
            if (labels.Log)
                last = VertNumberLabel(canvas, x0, y, kAnchorFar, kAnchorCentre, label.linvalue, 3,
                                       last, reserved);
            else
                last = VertNumberLabel(canvas, left - markSize * 3 / 2, y, kAnchorFar,
                                       kAnchorCentre, label.value, 3, last, reserved);
            DrawLineXY(canvas, left - markSize, y, left - 1, y);
        } else {
            // A tick without text is drawn half as long.
            DrawLineXY(canvas, left - float(chart.Style.MarkSize / 2), y, left - 1, y);
        }
    }
    DrawLineXY(canvas, left - 1, float(panel.top()), left - 1, float(panel.bottom()));
    if (!Caption.isEmpty()) {
        const QSizeF zero = TextExtentF(canvas, QStringLiteral("0"));
        const QSizeF title = TextExtentF(canvas, Caption);
        // The caption is turned 90° and centred on the panel's height, half a text height in from
        // the strip.
        TextOutRotated(canvas, float(chart.Host().YScaleBarStrip() + zero.height() / 2),
                       float(panel.center().y() + title.width() / 2), Caption, 90);
    }
    canvas.EndScene();
}

void TKwVertAxes::PaintGrid() {
    if (!Visible || !chart_->Style.ShowGrid)
        return;
    ChartCore& chart = *chart_;
    PaintGridLines(
        chart, labels, [&](double value) { return RoundF(chart.Map().YValueToScreen(value)); },
        [](common::Canvas& canvas, const QRectF& panel, float p, TAlphaColor colour) {
            DrawStraightLine(canvas, float(panel.left()), p, float(panel.right()), p, colour);
        });
}

// --- TKwHorAxes ---

TKwHorAxes::TKwHorAxes(ChartCore* aChart) : TKwAxes(aChart) {}

QRectF TKwHorAxes::GetClientRect() const {
    const QRectF p = chart_->PanelRect();
    // The strip runs from the panel's bottom to the top of the X scale-bar strip, over the panel's
    // width.
    return QRectF(QPointF(p.left(), p.bottom()),
                  QPointF(p.right(), chart_->Buffer.height() - chart_->Host().XScaleBarStrip()));
}

void TKwHorAxes::SetMarkers(const std::vector<double>* list) {
    TKwAxes::SetMarkers(list);
    std::vector<TKwHorCursorTool*> markers;
    for (TKwTool* t : chart_->Tools)
        if (t->Marker)
            if (auto* c = dynamic_cast<TKwHorCursorTool*>(t))
                markers.push_back(c);
    // When the counts match, the existing marker tools only move, in tool order. Otherwise they
    // are all deleted and one is added per value.
    if (Markers && markers.size() == Markers->size()) {
        for (size_t i = 0; i < markers.size(); ++i)
            markers[i]->XValue = float(LabelToValue((*Markers)[i]));
        return;
    }
    for (TKwHorCursorTool* c : markers)
        chart_->DeleteToolNoRedraw(c);
    if (!Markers)
        return;
    for (double value : *Markers) {
        auto* c = chart_->AddTool<TKwHorCursorTool>();
        c->AutoScale = false;
        c->DrawFlag = false;
        c->Marker = true;
        c->SetColor(0xFF008000u);
        c->XValue = float(LabelToValue(value));
    }
}

std::vector<double>* TKwHorAxes::GetMarkers() {
    if (!Markers)
        Markers = std::make_unique<std::vector<double>>();
    Markers->clear();
    // Each marker tool's XValue is turned back into printed units by ValueToLabel, in tool order.
    for (TKwTool* t : chart_->Tools)
        if (t->Marker)
            if (auto* c = dynamic_cast<TKwHorCursorTool*>(t))
                Markers->push_back(ValueToLabel(c->XValue));
    return Markers.get();
}

void TKwHorAxes::CreateLabels() {
    if (!Visible)
        return;
    ChartCore& chart = *chart_;
    common::Canvas& canvas = chart.BufferCanvas();
    labels.Left = 0;
    const float markSize = float(chart.Style.MarkSize);
    if (labels.GetTextLabels(chart)) {
        const double range =
            double(chart.Range.MaxX) + double(chart.Range.MaxXPlus) - double(chart.Range.MinX);
        // This is pixels per unit of range. For example, a 401 px panel over a range of 10 gives
        // 40.
        const double px = chart.Range.MinX == chart.Range.MaxX
                              ? 0.0
                              : (std::nearbyint(chart.PanelRect().width()) - 1) / range;
        double wMax = 0, hMax = 0;
        for (TKwLabel& label : labels) {
            label.Zero = false;
            label.ts = QSizeF(TextExtentRounded(canvas, label.Text));
            label.Orientation = 0;
            wMax = std::max(wMax, label.ts.width());
            hMax = std::max(hMax, label.ts.height());
        }
        const double th = TextExtentF(canvas, QStringLiteral("0")).height();
        // If every text fits its slot, the texts lie flat and only the height is set.
        if (wMax <= px) {
            labels.Height = RoundF(Caption.isEmpty() ? th * 1.5 + markSize : th * 3 + markSize);
            return;
        }
        const int angle =
            px > hMax ? 10 * int(std::nearbyint(std::asin(hMax / px) * 180 / std::numbers::pi))
                      : 900;
        const double theta = angle * std::numbers::pi / 1800;
        double left = 0;
        for (size_t i = 0; i < labels.size(); ++i) {
            TKwLabel& label = labels[i];
            label.Orientation = angle;
            left = std::min(left, px * double(i) - label.ts.width() * std::cos(theta) -
                                      label.ts.height() * std::sin(theta));
        }
        // The furthest any turned text reaches left of its slot's start; GetWidth reserves at
        // least this much.
        labels.Left = float(left);
        labels.Height = float(hMax * std::cos(theta) + wMax * std::sin(theta) + 1 + markSize +
                              (Caption.isEmpty() ? hMax / 2 : hMax + hMax / 2));
        return;
    }
    double lo = chart.Range.MinX, hi = chart.Range.MaxX;
    if (!Finite(lo) || !Finite(hi))
        return;
    if (lo == hi) {
        lo = 0;
        hi = 1;
    }
    const double big = std::max(std::fabs(lo), std::fabs(hi));
    labels.Precision = 3;
    // The height comes from the larger bound printed with three digits.
    const QSizeF s = NumberExtent(canvas, big, 3);
    labels.Height = float(s.height() + markSize);
    labels.clear();
    if (log_) {
        CreateLogLabels(canvas);
        // The height is already set, and CreateLogLabels fills the list cleared above.
        return;
    }
    labels.Log = false;
    if (s.width() <= 0)
        return;
    // This allows about one number per two number widths. A 600 px panel with 40 px numbers gives
    // 7.5, which rounds to 8.
    const double count = std::nearbyint(chart.PanelRect().width() / s.width() / 2);
    if (!(count > 0))
        return;
    const int n = int(count);
    // Unlike the vertical axis, the span is divided by n + 1.
    const double step = NiceStep(float((hi - lo) / (n + 1)));
    if (step == 0 || !std::isfinite(step))
        return;
    const double first = std::ceil(lo / step);
    for (int i = 0;; ++i) {
        double v = (first + i) * step;
        if (i > 0 && std::fabs(v) < big * 1e-6)
            v = 0;
        if (!(v <= hi) || int(labels.size()) > n)
            break;
        TKwLabel label;
        label.value = float(v);
        label.ShowText = true;
        labels.push_back(label);
    }
}

float TKwHorAxes::GetHeight() {
    if (!Visible)
        return 0;
    if (Caption.isEmpty())
        return labels.Height;
    const double th = TextExtentF(chart_->BufferCanvas(), QStringLiteral("0")).height();
    return float(labels.Height + th + chart_->Style.MarkSize);
}

float TKwHorAxes::GetRightRoom() {
    constexpr float kMinRoom = 5;
    if (!Visible || chart_->Categorical())
        return kMinRoom;
    common::Canvas& canvas = chart_->BufferCanvas();
    double widest = 0;
    for (const TKwLabel& label : labels) {
        if (!label.ShowText)
            continue;
        try {
            // As Paint prints them: two digits, the printed value of a logarithmic label.
            widest = std::max(
                widest, NumberExtent(canvas, labels.Log ? label.linvalue : label.value, 2).width());
        } catch (...) {
            // A number that cannot be measured is not printed either.
        }
    }
    // For example, a widest number of 37 px gives ceil(18.5) + 1 = 20.
    return std::max(kMinRoom, float(std::ceil(widest / 2)) + 1);
}

void TKwHorAxes::Paint() {
    if (!Visible)
        return;
    ChartCore& chart = *chart_;
    common::Canvas& canvas = chart.BufferCanvas();
    if (!canvas.BeginScene())
        return;
    PrepareAxisCanvas(canvas, chart);
    const QRectF panel = chart.PanelRect();
    const float bottom = float(panel.bottom());
    const float markSize = float(chart.Style.MarkSize);
    const bool categorical = chart.Categorical();
    QRectF last;
    for (const TKwLabel& label : labels) {
        const float x = chart.Map().XValueToScreen(label.value);
        if (label.ShowText && categorical) {
            if (label.Orientation != 0) {
                const double theta = label.Orientation * std::numbers::pi / 1800;
                // A turned text is anchored one bar width right of its value and shifted back by
                // its turned extent, so it ends near the tick.
                const double xs = x + chart.Series.First()->BarWidth();
                const double sinT = std::sin(theta), cosT = std::cos(theta);
                TextOutRotated(
                    canvas,
                    float(xs - std::nearbyint(label.ts.height() * sinT + label.ts.width() * cosT)),
                    float(bottom + markSize + std::nearbyint(label.ts.width() * sinT)), label.Text,
                    float(label.Orientation) / 10.0f);
            } else {
                TextOutAligned(canvas, int(RoundF(x)), int(RoundF(bottom + markSize)), kAnchorNear,
                               kAnchorNear, label.Text);
            }
            DrawLineXY(canvas, x, bottom + markSize, x, bottom);
        } else if (label.ShowText) {
            last = HorzNumberLabel(canvas, x, bottom + markSize, kAnchorCentre, kAnchorNear,
                                   labels.Log ? label.linvalue : label.value, 2, last);
            DrawLineXY(canvas, x, bottom + markSize, x, bottom);
        } else {
            // A tick without a number is drawn half as long.
            DrawLineXY(canvas, x, bottom + markSize / 2, x, bottom);
        }
    }
    DrawLineXY(canvas, float(panel.left()), bottom, float(panel.right()), bottom);
    if (!Caption.isEmpty()) {
        const double th = TextExtentF(canvas, QStringLiteral("0")).height();
        // The caption is centred on the panel, its bottom half a text height above the X scale-bar
        // strip.
        TextOutAligned(canvas, int(RoundF(panel.center().x())),
                       int(RoundF(chart.Buffer.height() - chart.Host().XScaleBarStrip() - th / 2)),
                       kAnchorCentre, kAnchorFar, Caption);
    }
    canvas.EndScene();
}

void TKwHorAxes::PaintGrid() {
    if (!Visible || !chart_->Style.ShowGrid)
        return;
    ChartCore& chart = *chart_;
    PaintGridLines(
        chart, labels, [&](double value) { return float(chart.Map().XValueToScreen(value)); },
        [](common::Canvas& canvas, const QRectF& panel, float p, TAlphaColor colour) {
            DrawStraightLine(canvas, p, float(panel.bottom()), p, float(panel.top()), colour);
        });
}

std::vector<QString> TKwHorAxes::XLabels() const {
    if (chart_->Series.IsEmpty())
        return {};
    return chart_->Series.First()->XLabels();
}

} // namespace lumora::chart
