#pragma once
// One dye: its names (entry 0 of the synonyms is the dye name), chemical texts, excitation and
// emission curves and two marks. The dye block written here is the unit of every library and
// subset file.
#include "common/colour_tools.h"
#include "common/stream_tools.h"
#include "spectra/dyes/point_list.h"
#include "spectra/instruments/channel_name.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

namespace lumora::spectra {

// The MinWL of an empty curve: never wins a minimum.
constexpr float kNoMinWL = 3.4e38f;
// The dye block version SaveToStream writes.
constexpr int32_t kDyeBlockVersion = 5;

class TQZSpectrum {
public:
    TQZSpectrum() = default;
    TQZSpectrum(std::span<const TPointF> abs, std::span<const TPointF> ems, const QString& dyeName);
    // A dye read from a file holding one dye block; an empty name gives an empty dye. A failure
    // (the file cannot be opened, a damaged block) goes to showMessage with its message, and the
    // dye keeps what was read up to it.
    static TQZSpectrum FromDyeFile(const QString& fileName,
                                   const std::function<void(const QString&)>& showMessage);

    // A deep copy of everything in memory (cached peaks included). Null raises "Source is nil".
    void Assign(const TQZSpectrum* source);
    // Replaces both curves; names, texts and flags stay.
    void AssignSpectrum(std::span<const TPointF> abs, std::span<const TPointF> ems);

    // --- names ---
    QString Dye() const { return synonyms_.isEmpty() ? QString() : synonyms_.front(); }
    void SetDye(const QString& value);
    const QStringList& Synonyms() const { return synonyms_; }
    const QStringList& CompactedSynonyms() const { return compactedSynonyms_; }
    int SynonymCount() const { return int(synonyms_.size()); }
    QString SynonymsDelimitedText() const;
    void SetSynonymsDelimitedText(const QString& text);
    // These three change the synonyms only: run CompactSynonyms afterwards.
    void AddSynonym(const QString& value);
    void ClearSynonyms();
    void SetSynonym(int n, const QString& value);
    QString GetSynonym(int n) const;
    void CompactSynonyms();
    // Replaces str (found ignoring case) by withStr in every synonym; an empty str does nothing.
    void Replace(const QString& str, const QString& withStr);
    // True when the text, or one of its comma-separated parts, is one of the names (ignoring
    // case, blanks around the parts trimmed).
    bool Contains(const QString& aDye) const;
    // The joined names when they contain str (ignoring case); else empty.
    QString Match(const QString& str) const;
    // The synonym whose compacted form equals the compacted text str; empty when none.
    QString MatchCompacted(const QString& str) const;
    // The synonym whose compacted form occurs inside the compacted text str; empty when none.
    QString ContainsCompacted(const QString& str) const;
    int MatchDist(const QString& str) const;
    // The synonym closest to str by Jaro-Winkler distance below d; d is lowered to it.
    QString ClosestMatch(const QString& str, double& d) const;

    // --- curves ---
    void Normalize();
    float MaxWLex() const { return ex.MaxWL(); }
    float MaxWLem() const { return em.MaxWL(); }
    float MinWLex() const { return ex.IsEmpty() ? kNoMinWL : ex.MinWL(); }
    float MinWLem() const { return em.IsEmpty() ? kNoMinWL : em.MinWL(); }
    float MaxWL() const;
    float MinWL() const;
    // Signal in a detector band: excitation at the laser times the emission area in the band
    // (from the centre up to 10000 nm for "LP", from 0 for "SP").
    float BandArea(const TQZFilter& f) const;
    // Display colour: the colour of the emission curve, opaque.
    common::TAlphaColor Color() const;

    // Writes the CSV file "<dir>/<dye name>.csv" of the curves resampled from minWL to maxWL
    // (included), each column scaled to a largest value of scale. A dye name that leaves no file
    // name (empty, "..") takes the name unnamed instead.
    void ExportTo(const QString& dir, float minWL, float maxWL, float step, float scale,
                  const QString& unnamed = QStringLiteral("Unnamed")) const;

    // --- the dye block ---
    void SaveToStream(QIODevice& st) const;
    void SaveToBytes(common::ByteWriter& writer) const;
    // Reads any block version; raises "Stream Read Error" for a stream that ends early.
    void LoadFromStream(QIODevice& st);
    // The same from bytes in memory. With the block whose bytes the reader reads, the curves
    // show their points where they lie in it.
    void LoadFromBytes(common::ByteReader& reader, TPointBlock* block = nullptr);

    float ExValue = 0.0f; // excitation at the wavelength last given to SetExValue; not stored
    QString IUPAC;
    TQZPointList em;
    TQZPointList ex;
    bool BadWL = false;
    QString Smiles;
    QString Formula;
    QString PubChem;
    bool Checked = false; // not stored

private:
    QStringList compactedSynonyms_;
    QStringList synonyms_;
};

} // namespace lumora::spectra
