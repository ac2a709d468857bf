#pragma once
// The measured-spectra database SpectrumDB.DB: assays (acquisition runs with their channel
// names) and the single-stain spectra they own or list. The program only reads it for device
// training; opening it switches the file to the write-ahead journal and creates missing tables
// and indexes. The writing operations serve the sample-data generator and the tests.
#include "spectra/device_functions/measured_spectrum.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumora::spectra {

class SqliteConnection;

class TSpectrumCollection {
public:
    // Opens the existing database file (a missing file is an error): normal locking, synchronous
    // normal, 5 s busy timeout, WAL journal, foreign keys on, schema created when missing.
    explicit TSpectrumCollection(const QString& fileName);
    ~TSpectrumCollection();
    TSpectrumCollection(const TSpectrumCollection&) = delete;
    TSpectrumCollection& operator=(const TSpectrumCollection&) = delete;

    SqliteConnection& Connection() const { return *conn_; }

    // Every assay having all names of parList (all assays for an empty list), in query order.
    std::vector<TAssayData> AssayList(TAssaySortOrder sortOrder, const QStringList& parList);
    // Spectra whose owning assay is on device and which carry dye and analyte (an empty text
    // matches all; case is ignored), keeping those whose owning assay has parList.
    std::vector<TSpectrumData> FindSpectra(const QString& device, const QString& dye,
                                           const QString& analyte, const QStringList& parList,
                                           TSpectrumSortOrder sortOrder);
    // The spectra linked to the given assays (each once), sorted; all spectra of the database
    // in query order when no assay is given.
    std::vector<TSpectrumData> DyeList(TSpectrumSortOrder sortOrder,
                                       const std::vector<TAssayData>& assayList,
                                       const QStringList& parList);
    // The spectrum's signal for the requested channel names, in request order.
    bool SpectrumValues(const TSpectrumData& spectrum, const QStringList& pars,
                        std::vector<double>& values);
    std::vector<TAssayData> FindAssays(const QString& device, const QString& dye,
                                       const QString& analyte, const QStringList& parList,
                                       TAssaySortOrder sortOrder);

    // Writing; each multi-statement operation is one transaction. The records receive their new
    // ids only when the whole operation succeeded.
    void Add(TAssayData& assay, std::vector<TSpectrumData>& spectra);
    void AddDerivedAssay(TAssayData& assay, const std::vector<int64_t>& spectrumIDs);
    void AddSpectrumToAssay(int64_t assayID, int64_t spectrumID);
    void UpdateAssay(const TAssayData& assay);
    void UpdateSpectrum(const TSpectrumData& spectrum);
    void DeleteAssay(int64_t assayID);
    void Clear();
    int Count();

    // The ORDER BY column lists of the listing queries.
    static QString AssayOrderBy(TAssaySortOrder order);
    static QString SpectrumOrderBy(TSpectrumSortOrder order);
    // An empty parList matches and leaves IndMap alone; otherwise IndMap gets the position of
    // each requested name in Pars (ASCII case ignored), or is emptied when one is missing.
    static bool MatchPars(TAssayData& assay, const QStringList& parList);

private:
    void CreateSchema();
    QStringList AssayPars(int64_t id);
    std::vector<int64_t> AssaySpectrumIDs(int64_t id);
    TDataArrays LoadSpectrumData(int64_t id);
    TSpectrumData GetSpectrum(int64_t id);
    TAssayData GetAssay(int64_t id);
    void InsertAssay(TAssayData& assay);

    std::unique_ptr<SqliteConnection> conn_;
};

// The module's single instance: created on the first training run, freed at shut-down.
TSpectrumCollection* SpectrumCollectionInstance();
// Creates the instance on fileName when there is none yet and returns it; a failure leaves no
// instance and passes the error on.
TSpectrumCollection& OpenSpectrumCollectionInstance(const QString& fileName);
void FreeSpectrumCollectionInstance();

} // namespace lumora::spectra
