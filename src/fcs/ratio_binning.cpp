/*
 * Builds area-against-ratio curves. AreaPhotonBlender pairs the photon and area parameters of a
 * data set by name and feeds each event to AddPoint. AddPoint files log10(area / photons) under
 * the bin of log10(area) in the channel's TRatio, growing the list of tables for any index. Curves
 * then takes the per-bin medians of each channel, merges all channels into one Total table and
 * reads the reference ratios at areas 10^5 and 10^6 from it.
 */
#include "fcs/ratio_binning.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/math_tools.h"
#include "common/median.h"
#include "common/rounding.h"
#include "fcs/fcs_dataset.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace lumora::fcs {

namespace {

double Pow10Checked(double x) {
    const double r = std::pow(10.0, x);
    // An overflowing power is capped at the largest double so that the reference ratios stay
    // finite.
    return std::isinf(r) ? std::numeric_limits<double>::max() : r;
}

// Position (from 1) of the first occurrence of what, ASCII case ignored; 0 when none.
qsizetype PosOf(const QString& what, const QString& in) {
    return common::AsciiUpperCase(in).indexOf(common::AsciiUpperCase(what)) + 1;
}

} // namespace

double TItem::Mean() const {
    return empty() ? 0 : Sum() / double(size());
}

double TItem::Median() const {
    return common::MedianOf(*this);
}

double TItem::Sum() const {
    return std::accumulate(begin(), end(), 0.0);
}

double TRatio::GetX(double Y) const {
    double best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& [key, item] : items_) {
        const double d = std::fabs(item.Median() - Y);
        if (d < bestDistance) {
            bestDistance = d;
            best = key;
        }
    }
    return best;
}

void TRatio::SortItOut(std::vector<double>& X, std::vector<double>& Y) const {
    X.clear();
    Y.clear();
    for (const auto& [key, item] : items_) {
        X.push_back(key);
        Y.push_back(item.Median());
    }
}

void TRatio::Merge(const TRatio& Other) {
    for (const auto& [key, item] : Other.items_) {
        // operator[] creates a missing bin and the values are appended, so a merged median spans
        // the events of every channel in that bin.
        TItem& mine = items_[key];
        mine.insert(mine.end(), item.begin(), item.end());
    }
}

int TRatioBinning::AddChannel(const QString& Key) {
    if (ChannelNames_.contains(Key))
        throw lumora::Error("Duplicate channel names are not allowed.");
    const int index = int(ChannelNames_.size());
    ChannelNames_.insert(Key, index);
    return index;
}

void TRatioBinning::AddPoint(int index, float a, float b) {
    if (!(b > 0 && a > 0) || index < 0)
        return;
    if (size_t(index) >= Ratios_.size())
        Ratios_.resize(size_t(index) + 1);
    const float x = std::log10(a);
    // Example: an area of 31623 gives x of about 4.5, which falls in bin 4.50. With 1000 photons
    // the value is about 4.5 - 3 = 1.5, the log10 of the area per photon.
    if (x >= 0 && x <= 7.5f)
        Ratios_[size_t(index)].Add(common::RoundHalfEven(double(x) * 100) / 100,
                                   double(x) - std::log10(double(b)));
}

void TRatioBinning::Reset(int a) {
    ChannelNames_.clear();
    Ratios_.assign(size_t(std::max(a, 0)), TRatio{});
}

std::vector<TRatioCurve> TRatioBinning::Curves() {
    std::vector<TRatioCurve> curves;
    TRatio total;
    for (const TRatio& r : Ratios_) {
        TRatioCurve c;
        total.Merge(r);
        r.SortItOut(c.X, c.Y);
        curves.push_back(std::move(c));
    }
    TRatioCurve t;
    t.Caption = QStringLiteral("Total");
    total.SortItOut(t.X, t.Y);
    Area1 = 1e5;
    Area2 = 1e6;
    // The Total log ratio is read at log10 areas 5 and 6, and Pow10Checked turns it back into area
    // / photons.
    Ratio1 = Pow10Checked(common::InterpolateLinear(t.X, t.Y, 5));
    Ratio2 = Pow10Checked(common::InterpolateLinear(t.X, t.Y, 6));
    curves.push_back(std::move(t));
    return curves;
}

TRatioBinning AreaPhotonBlender(const TDataSet& ds) {
    TRatioBinning binning;
    binning.Reset(0);
    if (!ds.Text)
        return binning;
    const TText& text = *ds.Text;
    for (int i = 0; i < ds.ParCountAfter(); ++i) {
        const QString name = text.ParShortName(i);
        // For "FL1-A-P" the 1-based position of "-A-P" is 4, so base is "FL1-" and rest is "A-P".
        // The partner searched for is then a value "FL1-A-A" or "FL1-AA".
        const qsizetype p =
            std::max(PosOf(QStringLiteral("-A-P"), name), PosOf(QStringLiteral("-AP"), name));
        const QString base = p <= 0 ? name : name.left(p);
        const QString rest = p <= 0 ? QString() : name.mid(p);
        const QString upper = common::AsciiUpperCase(base);
        if (upper.contains(QLatin1String("SSC")) || upper.contains(QLatin1String("QPD")) ||
            upper.contains(QLatin1String("FSC")) || rest.isEmpty())
            continue;
        int partner = -1;
        for (const auto& [key, value] : text) {
            if (common::AsciiSameText(value, base + QStringLiteral("A-A")) ||
                common::AsciiSameText(value, base + QStringLiteral("AA"))) {
                // The first keyword whose value names the area parameter gives its number.
                // GetParNum counts from 1, while data columns count from 0.
                partner = TText::GetParNum(key) - 1;
                break;
            }
        }
        if (partner < 0 || partner >= ds.data.FeatureCount())
            continue;
        // A second photon parameter with the same base makes AddChannel raise, which ends the
        // whole pairing.
        const int c = binning.AddChannel(base);
        for (int e = 0; e < ds.data.SampleCount(); ++e) {
            const float photons = ds.data.GetValue(e, i);
            if (photons != 0)
                binning.AddPoint(c, ds.data.GetValue(e, partner), photons);
        }
    }
    return binning;
}

} // namespace lumora::fcs
