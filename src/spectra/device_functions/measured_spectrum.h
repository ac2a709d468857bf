#pragma once
// The records of the measured-spectra database: an assay (one acquisition run on an instrument
// with its channel names), a measured single-stain spectrum with its four value arrays, the blob
// those arrays are stored in, five statistics of a spectrum and the sort of a list of spectra.
// The records are values: copies never share arrays, so Clone is a plain copy.
#include "common/date_time.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace lumora::spectra {

class SqliteQuery;

enum class TSpectrumSortOrder {
    ssoDye,
    ssoAnalyte,
    ssoAssay,
    ssoCarrier,
    ssoDateTime,
    ssoVendor,
    ssoPeakHeight,
    ssoSNR,
    ssoMeanSD_S,
    ssoMeanSD_B,
    ssoSpectrum,
};

enum class TAssaySortOrder { asoName, asoDevice, asoSN, asoLasers, asoDateTime };

struct TAssayData {
    bool Checked = false;
    bool Disabled = false;
    int64_t ID = 0;
    common::TDateTime DateTime = 0;
    QString Description;
    QString Device;
    QString SN;
    QString Lasers;
    // Channel names in stored order: position k names element k of the owned spectra's values.
    QStringList Pars;
    // For each requested parameter name, its position in Pars (filled by the store's match).
    std::vector<int> IndMap;
    // Ids of the linked spectra, ascending.
    std::vector<int64_t> Spectra;

    TAssayData Clone() const { return *this; }
};

// Signal, its spread, background and its spread: one element per parameter of the owning assay.
struct TDataArrays {
    std::vector<double> S;
    std::vector<double> SV;
    std::vector<double> B;
    std::vector<double> BV;

    int GetSize() const { return int(S.size()); }
    void SetSize(int value);

    // Blob: Int32 version 1, Int32 N, then N doubles of S, SV, B and BV in turn. Writing takes N
    // from S, so the four arrays must have one length (the store checks before writing).
    void SaveToStream(QIODevice& stream) const;
    // The version is not checked. A negative N or a blob shorter than N says raises
    // "Stream Read Error"; nothing is allocated before the count is checked.
    void LoadFromStream(QIODevice& stream);
    QByteArray ToBlob() const;
    void FromBlob(const QByteArray& blob);

    // The blob in the column fieldName of the query's current row; without a row the arrays
    // stay as they were.
    void LoadRecordFromBlob(const QString& fieldName, const SqliteQuery& query);
    // Binds the blob to the query's parameter ":fieldName".
    void SaveRecordToBlob(const QString& fieldName, SqliteQuery& query) const;
};

struct TSpectrumData {
    bool Checked = false;
    int64_t ID = 0;
    int64_t MasterAssayID = 0;
    common::TDateTime DateTime = 0;
    QString Vendor;
    QString Carrier;
    QString Analyte;
    QString Dye;
    TDataArrays Data;

    // The peak is the first largest element of S.
    double PeakHeight() const;
    // Peak index / N: a relative peak position, not a weighted centre.
    double MassCenter() const;
    // Peak / background at the peak; +infinity for a peak on a zero background.
    double SNR() const;
    double MeanSD_S() const;
    double MeanSD_B() const;

    TSpectrumData Clone() const { return *this; }
};

using TGetAssayNameFunc = std::function<QString(int64_t)>;

struct TDyeArrayHelper {
    // Sorts by the key of order, then by dye, analyte, carrier, vendor, assay, date and id;
    // texts compare with ASCII letters folded. inverse reverses the whole order. getAssayName,
    // when given, names assays for the assay key; without it the assay id is compared.
    static void Sort(std::vector<TSpectrumData>& spectra, TSpectrumSortOrder order,
                     const TGetAssayNameFunc& getAssayName = nullptr, bool inverse = false);
};

} // namespace lumora::spectra
