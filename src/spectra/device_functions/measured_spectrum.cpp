/*
 * Serialises a spectrum's four value arrays to and from the little-endian blob stored in the
 * database, derives per-spectrum statistics from the signal array, and sorts spectrum lists. Each
 * statistic is recomputed from S on every call, so a sort scans the arrays again for every
 * comparison. CompareSpectra makes any sort order total by falling back through the descriptive
 * fields, the date and finally the database id. The sort then turns that three-way result into the
 * comparator the stable merge sort takes.
 */
#include "spectra/device_functions/measured_spectrum.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/stable_sort.h"
#include "common/stream_tools.h"
#include "spectra/device_functions/sqlite_query.h"

#include <QBuffer>
#include <QtEndian>
#include <cmath>
#include <limits>

namespace lumora::spectra {

namespace {

// Index of the first largest element; -1 for an empty array.
int PeakIndex(const std::vector<double>& s) {
    // An empty array has no peak; the callers map -1 to a statistic of 0.
    if (s.empty())
        return -1;
    // Strict > keeps the earliest index on ties: for S = [1, 4, 4] the peak is index 1.
    int peak = 0;
    for (int i = 1; i < int(s.size()); ++i)
        if (s[i] > s[peak])
            peak = i;
    return peak;
}

// Empty gives 0 rather than NaN, so a spectrum without spread values sorts as 0 under the SD
// orders.
double Mean(const std::vector<double>& values) {
    if (values.empty())
        return 0;
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

// Writes only the first count values, each as eight little-endian bytes, into one buffer written
// at once; a short write throws. With count 0 nothing is written.
void WriteDoubles(QIODevice& stream, const std::vector<double>& values, int count) {
    QByteArray bytes(qsizetype(count) * 8, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        qToLittleEndian(values[i], bytes.data() + qsizetype(i) * 8);
    if (count > 0 && stream.write(bytes) != bytes.size())
        throw lumora::Error("Stream write error");
}

// Only strict comparisons are used: a NaN on either side gives 0, a tie that falls through to the
// next key.
int CompareNumbers(double a, double b) {
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return 0;
}

// Folds the ASCII comparison to -1, 0 or 1, so every key yields the same range.
int CompareText(const QString& a, const QString& b) {
    const int c = common::AsciiCompareText(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareAssays(const TSpectrumData& a, const TSpectrumData& b,
                  const TGetAssayNameFunc& getAssayName) {
    // With a name function the assays compare by the names it returns; otherwise by id, converted
    // to double like the other numeric keys.
    if (getAssayName)
        return CompareText(getAssayName(a.MasterAssayID), getAssayName(b.MasterAssayID));
    return CompareNumbers(double(a.MasterAssayID), double(b.MasterAssayID));
}

int CompareSpectra(const TSpectrumData& a, const TSpectrumData& b, TSpectrumSortOrder order,
                   const TGetAssayNameFunc& getAssayName) {
    int c = 0;
    switch (order) {
    case TSpectrumSortOrder::ssoDye:
        c = CompareText(a.Dye, b.Dye);
        break;
    case TSpectrumSortOrder::ssoAnalyte:
        c = CompareText(a.Analyte, b.Analyte);
        break;
    case TSpectrumSortOrder::ssoAssay:
        c = CompareAssays(a, b, getAssayName);
        break;
    case TSpectrumSortOrder::ssoCarrier:
        c = CompareText(a.Carrier, b.Carrier);
        break;
    case TSpectrumSortOrder::ssoDateTime:
        c = CompareNumbers(a.DateTime, b.DateTime);
        break;
    case TSpectrumSortOrder::ssoVendor:
        c = CompareText(a.Vendor, b.Vendor);
        break;
    case TSpectrumSortOrder::ssoPeakHeight:
        c = CompareNumbers(a.PeakHeight(), b.PeakHeight());
        break;
    case TSpectrumSortOrder::ssoSNR:
        c = CompareNumbers(a.SNR(), b.SNR());
        break;
    case TSpectrumSortOrder::ssoMeanSD_S:
        c = CompareNumbers(a.MeanSD_S(), b.MeanSD_S());
        break;
    case TSpectrumSortOrder::ssoMeanSD_B:
        c = CompareNumbers(a.MeanSD_B(), b.MeanSD_B());
        break;
    case TSpectrumSortOrder::ssoSpectrum:
        c = CompareNumbers(a.MassCenter(), b.MassCenter());
        break;
    }
    // Fixed tie-break chain ending in the id, so two records with different ids never compare
    // equal.
    if (c == 0)
        c = CompareText(a.Dye, b.Dye);
    if (c == 0)
        c = CompareText(a.Analyte, b.Analyte);
    if (c == 0)
        c = CompareText(a.Carrier, b.Carrier);
    if (c == 0)
        c = CompareText(a.Vendor, b.Vendor);
    if (c == 0)
        c = CompareAssays(a, b, getAssayName);
    if (c == 0)
        c = CompareNumbers(a.DateTime, b.DateTime);
    if (c == 0)
        c = CompareNumbers(double(a.ID), double(b.ID));
    return c;
}

} // namespace

void TDataArrays::SetSize(int value) {
    // A negative size empties all four arrays.
    const size_t n = value < 0 ? 0 : size_t(value);
    S.resize(n);
    SV.resize(n);
    B.resize(n);
    BV.resize(n);
}

void TDataArrays::SaveToStream(QIODevice& stream) const {
    const int n = GetSize();
    // Lengths are checked against S because n comes from S; a longer SV, B or BV passes, and its
    // extra values are not written.
    if (SV.size() < S.size() || B.size() < S.size() || BV.size() < S.size())
        throw lumora::Error("Spectrum data arrays must have equal length.");
    // Version tag 1, then the count, then n doubles of each array in the order S, SV, B, BV.
    common::WriteInt32(stream, 1);
    common::WriteInt32(stream, n);
    WriteDoubles(stream, S, n);
    WriteDoubles(stream, SV, n);
    WriteDoubles(stream, B, n);
    WriteDoubles(stream, BV, n);
}

void TDataArrays::LoadFromStream(QIODevice& stream) {
    int32_t version = 0;
    int32_t n = 0;
    common::ReadInt32(stream, version);
    common::ReadInt32(stream, n);
    // Each element takes 32 bytes, four doubles of eight, and the count is checked with that size
    // before any array is sized.
    common::CheckCount(stream, n, 32);
    // Reads go into a temporary that is moved in only at the end, so a throw partway leaves this
    // object unchanged.
    TDataArrays read;
    common::ReadDoubles(stream, read.S, n);
    common::ReadDoubles(stream, read.SV, n);
    common::ReadDoubles(stream, read.B, n);
    common::ReadDoubles(stream, read.BV, n);
    *this = std::move(read);
}

QByteArray TDataArrays::ToBlob() const {
    QByteArray blob;
    // The buffer writes straight into blob, which holds the serialised bytes once SaveToStream
    // returns.
    QBuffer buffer(&blob);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    return blob;
}

void TDataArrays::FromBlob(const QByteArray& blob) {
    QBuffer buffer;
    buffer.setData(blob);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

void TDataArrays::LoadRecordFromBlob(const QString& fieldName, const SqliteQuery& query) {
    if (!query.HasRow())
        return;
    // The column is looked up by name in the current row; a missing column throws.
    const int column = query.ColumnIndex(fieldName);
    if (column < 0)
        throw lumora::Error(QStringLiteral("Field '%1' not found").arg(fieldName));
    FromBlob(query.Blob(column));
}

void TDataArrays::SaveRecordToBlob(const QString& fieldName, SqliteQuery& query) const {
    // The parameter name is ":" plus the field name in UTF-8, matching placeholders such as
    // ":data_blob".
    const QByteArray name = (QStringLiteral(":") + fieldName).toUtf8();
    query.BindBlob(name.constData(), ToBlob());
}

double TSpectrumData::PeakHeight() const {
    const int p = PeakIndex(Data.S);
    return p < 0 ? 0 : Data.S[p];
}

double TSpectrumData::MassCenter() const {
    const int p = PeakIndex(Data.S);
    // Example: ten values with the largest at index 3 give 0.3.
    return p < 0 ? 0 : double(p) / double(Data.S.size());
}

double TSpectrumData::SNR() const {
    // Zero without values or when B's length differs from S's, which also keeps B[p] in range.
    if (Data.S.empty() || Data.B.size() != Data.S.size())
        return 0;
    const int p = PeakIndex(Data.S);
    const double b = Data.B[p];
    // Example: S = [1, 5, 2] and B = [1, 2, 1] give peak index 1 and 5 / 2 = 2.5. A background
    // within 1e-12 of zero counts as zero.
    if (std::abs(b) > 1e-12)
        return Data.S[p] / b;
    if (std::abs(Data.S[p]) > 1e-12)
        return std::numeric_limits<double>::infinity();
    return 0;
}

double TSpectrumData::MeanSD_S() const {
    return Mean(Data.SV);
}

double TSpectrumData::MeanSD_B() const {
    return Mean(Data.BV);
}

void TDyeArrayHelper::Sort(std::vector<TSpectrumData>& spectra, TSpectrumSortOrder order,
                           const TGetAssayNameFunc& getAssayName, bool inverse) {
    // A NaN statistic compares equal to everything, which is no strict weak order: the stable
    // merge sort stays defined where std::sort would not.
    common::StableMergeSort(spectra, [&](const TSpectrumData& a, const TSpectrumData& b) {
        // inverse flips which sign counts as before, so the whole chain, tie-breaks included,
        // reverses. The comparator returns -1 only when a goes strictly before b, and 0 otherwise.
        const int c = CompareSpectra(a, b, order, getAssayName);
        return (inverse ? c > 0 : c < 0) ? -1 : 0;
    });
}

} // namespace lumora::spectra
