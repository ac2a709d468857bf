#pragma once
// The dye library: an ordered list of dyes with name search, check marks, sort orders, summed
// spectra and its stream file (the default library file and every subset file). An owning list
// frees its dyes; a non-owning one (a temporary selection) only points at dyes kept elsewhere.
#include "spectra/dyes/dye_spectrum.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

namespace lumora::spectra {

// The wavelengths (nm) a summed spectrum may cover: every optical spectrum lies within them.
inline constexpr float kSummedSpectrumMinWL = 0.0f;
inline constexpr float kSummedSpectrumMaxWL = 10000.0f;

class TLumoraList {
public:
    explicit TLumoraList(bool ownsObjects = true) : owns_(ownsObjects) {}
    ~TLumoraList();
    TLumoraList(const TLumoraList&) = delete;
    TLumoraList& operator=(const TLumoraList&) = delete;
    TLumoraList(TLumoraList&& other) noexcept;
    TLumoraList& operator=(TLumoraList&& other) noexcept;

    bool OwnsObjects() const { return owns_; }
    int Count() const { return int(items_.size()); }
    TQZSpectrum& operator[](int i) const { return *items_.at(size_t(i)); }
    TQZSpectrum* Items(int i) const { return items_.at(size_t(i)); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Appends a dye and returns its index. An owning list takes it over; a non-owning list keeps
    // it alive beside its entries until the list itself goes.
    int Add(std::unique_ptr<TQZSpectrum> dye);
    // Appends a dye kept elsewhere (for non-owning lists; an owning list would free it).
    int AddRef(TQZSpectrum* dye);
    void Insert(int index, std::unique_ptr<TQZSpectrum> dye);
    // Removes the dye at index (an owning list frees it).
    void Delete(int index);
    void Clear();
    // Takes the dye at index out of the list without freeing it; a non-owning list just drops
    // its entry and returns null.
    std::unique_ptr<TQZSpectrum> Extract(int index);
    int IndexOfObject(const TQZSpectrum* dye) const;

    // --- copy, insert, replace ---
    // Empties the list, then deep-copies Source's dyes and file name. Null raises "Source is nil".
    void Assign(const TLumoraList* source);
    int AddOrSet(std::span<const TPointF> abs, std::span<const TPointF> ems,
                 const QString& dyeName);
    void Replace(const QString& str, const QString& withStr);

    // --- search ---
    // First dye that Contains the name (or one of its comma-separated names); -1 when none.
    int IndexOf(const QString& dye) const;
    TQZSpectrum* GetSpectrum(const QString& dyeName) const;
    double ExcitationLevel(const QString& dye, double wl) const;
    // The joined names of every dye that Matches str; at most maxCount when maxCount > 0.
    QStringList Find(const QString& str, int maxCount) const;
    // The searches by compacted and similar names are in dye_name_search.h.

    // --- check marks and arrays ---
    void Check(std::span<const int> inds);
    void Check(const QStringList& arr);
    void CheckAll(bool ch);
    std::vector<int> CheckedInds() const;
    std::vector<TQZSpectrum*> CheckedToArray() const;
    QStringList CheckedDyesArray() const;
    std::vector<common::TAlphaColor> CheckedColors() const;
    std::vector<TQZSpectrum*> ToArray(std::span<const int> inds) const;
    QStringList DyesAsArray() const;

    // --- wavelength range and spectra ---
    float MaxWLex() const;
    float MaxWLem() const;
    float MinWLex() const;
    float MinWLem() const;
    float MaxWL() const;
    float MinWL() const;
    void SetExValue(float wl);
    // Row 0: wavelengths in 1 nm steps from the lowest wavelength of the curves up to (not
    // including) the highest, kept within kSummedSpectrumMinWL..kSummedSpectrumMaxWL; row 1: the
    // sum of every dye's curve there. No rows for an empty library, two empty rows when the
    // range holds no sample.
    std::vector<std::vector<float>> TotalSpectrumEx() const;
    std::vector<std::vector<float>> TotalSpectrumEm() const;

    // --- sorting: Ascending true puts the largest key (names Z) first ---
    void SortByDye(bool ascending);
    // By the ExValue of the last SetExValue; wl is not used.
    void SortByExWl(float wl, bool ascending);
    void SortByExPeakWl(bool ascending);
    void SortByEmPeakWl(bool ascending);
    void SortByExMinWl(bool ascending);
    void SortByEmMinWl(bool ascending);

    // --- files and streams ---
    void SaveToStream(QIODevice& st);
    // Written whole to a temporary file beside fname, then renamed over it; DBFile becomes fname
    // only then. The errors are those of WriteWholeFile (the file's name and the system's
    // reason), and the file and DBFile then stay as they were.
    void SaveToFile(const QString& fname);
    void Save();
    // Empties the list, takes the file's name when the stream is a file, and reads it. After an
    // error the dyes read so far stay under that name, so a Save would replace the damaged file
    // with them: load into a fresh list and drop it on an error.
    void LoadFromStream(QIODevice& st);
    // The list and DBFile stay unchanged when the file cannot be opened or read; once it is read,
    // as LoadFromStream (a fresh list, dropped on an error), and the whole file must be the
    // library: bytes after the last dye raise "Stream Read Error" too. Every reading of a library
    // file goes through here, so the one at start-up and Open DB take and refuse the same files.
    void LoadFromFile(const QString& fname);
    QString DBFileName() const;

    // Text import and export: AddFile, ExportTo and ExEmPeaks in dye_text_io.h.

    QString DBFile;

private:
    // Writes what SaveToStream writes; false when the device refuses bytes.
    bool WriteInPieces(QIODevice& device) const;
    // Reads the list from the block's bytes (the reader reads them), after what is there.
    void LoadFromBlock(TPointBlock& block, common::ByteReader& reader);

    template <typename Key> void SortByKey(Key key, bool ascending);
    std::vector<std::vector<float>> TotalSpectrum(bool excitation) const;

    bool owns_ = true;
    std::vector<TQZSpectrum*> items_;
    // Dyes a non-owning list made itself (by loading, copying or importing).
    std::vector<std::unique_ptr<TQZSpectrum>> adopted_;
};

// The reference library, loaded at start-up from the default library file when it exists.
// Null before InitReferenceLibrary and after DoneReferenceLibrary.
TLumoraList* ReferenceLibrary();
// Puts a freshly loaded library in place of the reference library (after the default library
// file was edited); the old one is freed.
void ReplaceReferenceLibrary(std::unique_ptr<TLumoraList> library);
// Start-up: an empty owning library, then the default library file when it exists. A damaged
// file leaves the library empty and adds an "ERROR: " line to the log instead of stopping the
// program. Counted: only the first call works, only the matching last Done frees.
void InitReferenceLibrary();
void DoneReferenceLibrary();
// A deep copy of the reference library when it was loaded from the file fname and that file has
// not changed since (same size and time of last change); null otherwise. Start-up reads the
// default library file once and the program's own library starts as this copy.
std::unique_ptr<TLumoraList> CopyOfReferenceLibrary(const QString& fname);

} // namespace lumora::spectra
