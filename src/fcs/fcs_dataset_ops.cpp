// Operations on the loaded events of a data set: compensation, the display-ready matrix with its
// statistics and scales, computed parameters, appending events, and the spillover and scale
// queries.
#include "common/ascii_text.h"
#include "common/error.h"
#include "common/matrix_algebra.h"
#include "common/number_text.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::fcs {

namespace {

// The rows of a matrix this code made itself (a copy owns its rows, shared with nobody).
common::SingleMatrix& OwnRows(common::TNSingleMatrix& m) {
    return const_cast<common::SingleMatrix&>(*m.Mat());
}

// Mean and sample standard deviation (dividing by n - 1); 0 for what they cannot give.
void MeanAndStdDev(const common::SingleVector& v, float& mean, float& sigma) {
    // Both outputs are reset first, so an empty vector gives mean 0 and sigma 0, and a single
    // value gives its own mean with sigma 0. Example: {2, 4, 6} has mean 4, squared deviations
    // summing to 8, and sigma sqrt(8 / 2) = 2.
    mean = 0;
    sigma = 0;
    if (v.empty())
        return;
    // The sum and the squared deviations are built in double, so adding many float events loses
    // less to rounding.
    double sum = 0;
    for (float x : v)
        sum += x;
    const double m = sum / double(v.size());
    mean = float(m);
    if (v.size() < 2)
        return;
    double squares = 0;
    for (float x : v)
        squares += (double(x) - m) * (double(x) - m);
    sigma = float(std::sqrt(squares / double(v.size() - 1)));
}

// Copies a fitted scale's range into a TMinMax. The positive decades come from the caller, not
// from the scale; the negative decades come from the scale's negdecades.
common::TMinMax RangeOf(const common::TScale& scale, float posD) {
    common::TMinMax r;
    r.Minimum = scale.minval;
    r.Maximum = scale.maxval;
    r.NP = scale.NP;
    r.Width = scale.Width;
    r.PosD = posD;
    r.NegD = scale.negdecades;
    return r;
}

void Step(TStepProgress* progress) {
    if (progress)
        progress->StepIt();
}

bool Cancelled(const TStepProgress* progress) {
    return progress && progress->Cancelled();
}

} // namespace

// Works in place, event by event: the spillover channels are replaced by C times their values,
// where C is the inverse of the transposed spillover matrix. Example: spillover [[1, 0.1], [0, 1]]
// gives C = [[1, 0], [-0.1, 1]], so the values (100, 50) become (100, 40). Every index is checked
// before any value changes.
void TDataSet::Compensate(common::SingleMatrix& Mat) const {
    if (SpillInds.empty())
        return;
    const size_t m = SpillInds.size();
    for (int32_t ind : SpillInds)
        if (ind < 0 || size_t(ind) >= Mat.size())
            throw lumora::Error(
                QStringLiteral("Spillover parameter %1 is not in the data").arg(ind + 1));
    const common::SingleMatrix C = common::DoubleToSingleMatrix(
        common::MatrixInverse(common::TransposeDoubleMatrix(spillover)));
    // The loop runs only up to the shortest spillover row, so reading event j never runs past any
    // of them.
    size_t events = Mat[size_t(SpillInds[0])].size();
    for (int32_t ind : SpillInds)
        events = std::min(events, Mat[size_t(ind)].size());
    common::SingleVector v(m);
    for (size_t j = 0; j < events; ++j) {
        for (size_t k = 0; k < m; ++k)
            v[k] = Mat[size_t(SpillInds[k])][j];
        const common::SingleVector out = common::SingleMatrixTimesVector(C, v);
        for (size_t k = 0; k < m && k < out.size(); ++k)
            Mat[size_t(SpillInds[k])][j] = out[k];
    }
}

// Takes a copy of data, compensates it when ApplySpillover is set, and finds each parameter's min
// and max, cropped or not. It then builds a range and scale per parameter and transforms the
// values and the mins and maxs. Means and sigmas are computed last, on the transformed values. It
// also replaces CompensatedData each call.
common::TNSingleMatrix TDataSet::GetDataMatrix(TStepProgress* progress) {
    common::TNSingleMatrix result;
    // With no events, this returns an empty matrix and leaves every statistic vector as it was.
    if (data.SampleCount() == 0)
        return result;
    const int pc = data.FeatureCount();
    if (progress)
        progress->Restart(QStringLiteral("Processing datum matrix..."), pc);
    result = data;
    common::SingleMatrix& rows = OwnRows(result);
    if (ApplySpillover) {
        Compensate(rows);
        // CompensatedData keeps the compensated but unscaled values; GetCompensatedFeature reads
        // from it.
        CompensatedData = result;
    } else {
        CompensatedData = data;
    }
    const size_t n = size_t(result.SampleCount());
    // The statistic vectors only ever grow here, so entries beyond pc survive.
    const auto resize = [pc](auto& v) {
        if (v.size() < size_t(pc))
            v.resize(size_t(pc));
    };
    resize(mins);
    resize(maxs);
    resize(means);
    resize(sigmas);
    resize(Scales);
    resize(ParData);
    resize(logpar);

    for (int p = 0; p < pc; ++p) {
        common::SingleVector& values = rows[size_t(p)];
        if (CropOutliers) {
            // Quartiles by selection: the elements at n div 4 and 3n div 4 of the sorted values.
            common::SingleVector sorted = values;
            const auto lo = std::min_element(sorted.begin(), sorted.end());
            const auto hi = std::max_element(sorted.begin(), sorted.end());
            const float smallest = *lo, largest = *hi;
            std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(n / 4), sorted.end());
            const float q1 = sorted[n / 4];
            // The second selection starts at n / 4 because the first one already placed every
            // element not above q1 before that point, and 3n / 4 is never below n / 4.
            std::nth_element(sorted.begin() + ptrdiff_t(n / 4),
                             sorted.begin() + ptrdiff_t(3 * n / 4), sorted.end());
            const float q3 = sorted[3 * n / 4];
            const float r = q3 - q1;
            mins[size_t(p)] = std::max(q1 - 1.5f * r, smallest);
            maxs[size_t(p)] = std::min(q3 + 1.5f * r, largest);
            for (float& v : values)
                v = std::clamp(v, mins[size_t(p)], maxs[size_t(p)]);
        } else {
            common::SingleVectorMinMax(values, mins[size_t(p)], maxs[size_t(p)], false);
        }
        if (Cancelled(progress))
            break;
        Step(progress);
    }

    for (int p = 0; p < pc; ++p) {
        common::TMinMax& range = ParData[size_t(p)];
        // The range is rebuilt from scratch each call, from the unscaled mins and maxs and the
        // set-wide Decades and NegDecades.
        range = common::TMinMax();
        range.Minimum = mins[size_t(p)];
        range.Maximum = maxs[size_t(p)];
        range.NP = common::NegativePercentile(rows[size_t(p)], 5);
        range.PosD = float(Decades);
        range.NegD = float(NegDecades);
        // A parameter whose logpar is false gets a linear scale whatever ScaleType is.
        Scales[size_t(p)].Init(range, logpar[size_t(p)] ? ScaleType : common::stLin);
    }

    if (progress)
        progress->Restart(QStringLiteral("Scaling data"), pc);
    for (int p = 0; p < pc; ++p) {
        if (Cancelled(progress))
            break;
        const common::TScale& scale = Scales[size_t(p)];
        common::SingleVector& values = rows[size_t(p)];
        for (float& v : values)
            v = scale.Transform(v);
        // The mins and maxs are moved into display units so they match the transformed values they
        // bound.
        mins[size_t(p)] = scale.Transform(mins[size_t(p)]);
        maxs[size_t(p)] = scale.Transform(maxs[size_t(p)]);
        MeanAndStdDev(values, means[size_t(p)], sigmas[size_t(p)]);
        Step(progress);
    }
    return result;
}

// Turns the feature-major matrix into event-major rows: result[i][j] is event i of parameter j.
common::DoubleMatrix TDataSet::GetDataMatrixDouble(TStepProgress* progress) {
    const common::TNSingleMatrix m = GetDataMatrix(progress);
    common::DoubleMatrix result(size_t(m.SampleCount()),
                                common::DoubleVector(size_t(m.FeatureCount())));
    for (int j = 0; j < m.FeatureCount(); ++j) {
        const common::SingleVector f = m.GetFeature(j);
        for (size_t i = 0; i < f.size() && i < result.size(); ++i)
            result[i][size_t(j)] = f[i];
    }
    return result;
}

common::SingleVector TDataSet::GetCompensatedFeature(int n) const {
    // This falls back to the raw data while no compensated copy exists.
    return CompensatedData.SampleCount() > 0 ? CompensatedData.GetFeature(n) : data.GetFeature(n);
}

// A name that is not yet a parameter appends a new one with a linear scale and returns its index.
// A known name overwrites that parameter's values in both matrices, keeps its scale type and
// returns its index.
int TDataSet::AddPar(const QString& parname, const common::SingleVector& s, bool IsLog) {
    const int a = Text->ParIndByShortName(parname);
    const bool withCompensated = CompensatedData.SampleCount() > 0;
    // Both matrices are checked before either changes: a refused parameter leaves no trace.
    if (size_t(data.SampleCount()) != s.size() ||
        (withCompensated && size_t(CompensatedData.SampleCount()) != s.size()))
        throw lumora::Error("New Feature Sample Count is wrooong");
    if (a < 0) {
        data.AddFeature(s);
        if (withCompensated)
            CompensatedData.AddFeature(s);
        Text->AddPar(parname, IsLog);
        // The stored name has its control characters trimmed.
        Text->pars.back().name = common::TrimControl(parname);
        logpar.push_back(IsLog);
        common::TScale scale;
        scale.Init(s, float(NegDecades), float(Decades), common::stLin);
        Scales.push_back(scale);
        mins.push_back(scale.minval);
        maxs.push_back(scale.maxval);
        ParData.push_back(RangeOf(scale, float(Decades)));
        float mean, sigma;
        MeanAndStdDev(s, mean, sigma);
        means.push_back(mean);
        sigmas.push_back(sigma);
        return data.FeatureCount() - 1;
    }
    data.SetFeature(a, s);
    if (withCompensated)
        CompensatedData.SetFeature(a, s);
    const size_t i = size_t(a);
    // The statistic vectors are grown to reach index a when they are shorter. logpar is not
    // resized here.
    if (Scales.size() <= i) {
        Scales.resize(i + 1);
        mins.resize(i + 1);
        maxs.resize(i + 1);
        ParData.resize(i + 1);
        means.resize(i + 1);
        sigmas.resize(i + 1);
    }
    common::TScale& scale = Scales[i];
    // The scale is refitted to the new values but keeps its scale type. The mins, maxs, mean and
    // sigma are then stored in transformed units, as GetDataMatrix stores them.
    scale.Init(s, float(NegDecades), float(Decades), scale.scaletype);
    mins[i] = scale.Transform(scale.minval);
    maxs[i] = scale.Transform(scale.maxval);
    ParData[i] = RangeOf(scale, float(Decades));
    MeanAndStdDev(scale.Transform(s), means[i], sigmas[i]);
    return a;
}

// Only the parameter counts are compared; the map is the identity, and parameter names play no
// part.
bool TDataSet::ParMap(const TDataSet& adataset, std::vector<int>& Map) const {
    Map.clear();
    if (adataset.ParCountAfter() != ParCountAfter())
        return false;
    for (int i = 0; i < ParCountAfter(); ++i)
        Map.push_back(i);
    return true;
}

bool TDataSet::Add(const TDataSet& ds) {
    std::vector<int> map;
    if (!ParMap(ds, map))
        return false;
    const int64_t N = data.SampleCount(), M = ds.data.SampleCount();
    if (N + M > std::numeric_limits<int32_t>::max())
        throw lumora::Error("Too many events");
    SetEventCount(int32_t(EventCount() + M));
    data.SetSampleCount(int(N + M));
    common::SingleMatrix& rows = OwnRows(data);
    const common::SingleMatrix& other = *ds.data.Mat();
    for (size_t p = 0; p < rows.size() && p < other.size(); ++p)
        std::copy_n(other[p].begin(), std::min<size_t>(size_t(M), other[p].size()),
                    rows[p].begin() + ptrdiff_t(N));
    // New IDs start at 0, so events of ds without an ID keep 0.
    data.IDs.resize(size_t(N + M), 0);
    std::copy_n(ds.data.IDs.begin(), std::min<size_t>(size_t(M), ds.data.IDs.size()),
                data.IDs.begin() + ptrdiff_t(N));
    return true;
}

// Returns false only when the file cannot be opened or holds no data set. A file whose parameter
// count or time parameter differs is skipped, and the result is still true.
bool TDataSet::Append(const QString& aname, const QStringList& ParList,
                      common::TOnProgress2 Progress) {
    std::unique_ptr<TFCStream> file;
    try {
        file = std::make_unique<TFCStream>(aname, ParList, 0, true, std::move(Progress), 0);
    } catch (const std::exception&) {
        return false;
    }
    if (file->badfile || file->dataset.empty())
        return false;
    const TDataSet& other = *file->dataset.front();
    const int t = TimePar();
    if (other.ParCountAfter() == ParCountAfter() && other.TimePar() >= 0 && other.TimePar() == t) {
        const int N = data.SampleCount();
        // The last time is read before Add, because Add moves the row ends. Appended times are
        // shifted by it: with a last time of 120.5, the times 0, 1, 2 become 120.5, 121.5, 122.5.
        const float lastTime = N > 0 ? data.GetValue(N - 1, t) : 0.0f;
        if (Add(other)) {
            SetSize(N + other.data.SampleCount());
            common::SingleMatrix& rows = OwnRows(data);
            if (size_t(t) < rows.size())
                for (size_t e = size_t(N); e < rows[size_t(t)].size(); ++e)
                    rows[size_t(t)][e] += lastTime;
        }
    }
    return true;
}

// Sets only the Straightened flag. It refuses a second call and an empty selection, showing a
// message for each.
bool TDataSet::Straighten(std::vector<int>& ParInds) {
    if (Straightened) {
        ShowMessage(QStringLiteral("Already Straightened"));
        return false;
    }
    if (ParInds.empty()) {
        ShowMessage(QStringLiteral("Select Parameters"));
        return false;
    }
    Straightened = true;
    return true;
}

namespace {

// Builds the count, then the short names of the chosen indices, then their rows of the matrix,
// with 0 for any entry the matrix lacks. Example: ks = {0, 2} gives
// "2,name0,name2,m00,m02,m20,m22".
QString SpillText(const TText& text, const std::vector<int32_t>& inds,
                  const std::vector<std::vector<double>>& matrix, const std::vector<size_t>& ks) {
    QString out = QString::number(ks.size());
    for (size_t k : ks)
        out += u',' + text.ParShortName(inds[k]);
    for (size_t r : ks)
        for (size_t c : ks)
            out += u',' + common::FloatToStr(
                              r < matrix.size() && c < matrix[r].size() ? matrix[r][c] : 0.0);
    return out;
}

} // namespace

QString TDataSet::SpilloverAsStr() const {
    std::vector<size_t> ks;
    for (size_t k = 0; k < SpillInds.size(); ++k)
        ks.push_back(k);
    return SpillText(*Text, SpillInds, spillover, ks);
}

// ks follows the SpillInds order, not the ParList order. A parameter listed twice in ParList adds
// its k twice, and no match gives an empty string.
QString TDataSet::SpilloverAsStr(const std::vector<int>& ParList) const {
    std::vector<size_t> ks;
    for (size_t k = 0; k < SpillInds.size(); ++k)
        for (int p : ParList)
            if (p == SpillInds[k])
                ks.push_back(k);
    if (ks.empty())
        return {};
    return SpillText(*Text, SpillInds, spillover, ks);
}

// Only the off-diagonal entries are checked; the diagonal values do not matter.
bool TDataSet::SpilloverIs1() const {
    if (!HasSpillover())
        return true;
    for (size_t r = 0; r < spillover.size(); ++r)
        for (size_t c = 0; c < spillover[r].size(); ++c)
            if (r != c && spillover[r][c] != 0)
                return false;
    return true;
}

// An empty list, or any index outside logpar, gives false.
bool TDataSet::LogPars(const std::vector<int>& Inds) const {
    if (Inds.empty())
        return false;
    return std::all_of(Inds.begin(), Inds.end(), [this](int i) {
        return i >= 0 && size_t(i) < logpar.size() && logpar[size_t(i)];
    });
}

// The result covers the union of the ranges of Inds. Any invalid index returns the default linear
// scale instead. The scale is logarithmic only when every index is a log parameter, and then it
// takes the first one's scale type.
common::TScale TDataSet::ScaleForRibbon(const std::vector<int>& Inds) const {
    common::TScale result;
    result.scaletype = common::stLin;
    if (Inds.empty())
        return result;
    for (int i : Inds)
        if (i < 0 || size_t(i) >= ParData.size() || size_t(i) >= Scales.size())
            return result;
    // The fields start at opposite extremes, so the first parameter sets each of them.
    constexpr float big = std::numeric_limits<float>::max();
    common::TMinMax r;
    r.Minimum = big;
    r.Maximum = -big;
    r.NP = big;
    r.Width = -big;
    r.PosD = -big;
    for (int i : Inds) {
        const common::TMinMax& p = ParData[size_t(i)];
        r.Minimum = std::min(r.Minimum, p.Minimum);
        r.Maximum = std::max(r.Maximum, p.Maximum);
        r.NP = std::min(r.NP, p.NP);
        r.Width = std::max(r.Width, p.Width);
        r.PosD = std::max(r.PosD, p.PosD);
    }
    result.Init(r, LogPars(Inds) ? Scales[size_t(Inds.front())].scaletype : common::stLin);
    return result;
}

// Returns the largest max of the log parameters in unscaled units, or 0 when there is none.
// InvTransform undoes the display transform that GetDataMatrix applied to maxs.
float TDataSet::MaxOfMaxOfLogPars() const {
    float result = 0;
    for (size_t p = 0; p < logpar.size() && p < Scales.size() && p < maxs.size(); ++p)
        if (logpar[p])
            result = std::max(result, Scales[p].InvTransform(maxs[p]));
    return result;
}

} // namespace lumora::fcs
