#pragma once
// Finding a dye of the library by a name written some other way: compacted (upper-case letters
// and digits only), closest by distance, or most similar. Each search reads the list only; the
// first dye wins on a tie.
#include "spectra/dyes/dye_library.h"

#include <QString>
#include <QStringList>

namespace lumora::spectra {

// The dye whose synonym matches str compacted (upper-case letters and digits); the longest
// matching synonym wins, the earlier dye on equal lengths. -1 (or empty) when none matches.
int FindMatchCompactedIndex(const TLumoraList& list, const QString& str);
QString FindMatchCompacted(const TLumoraList& list, const QString& str);
// The same for a synonym that str compacted contains.
int FindContainsCompactedIndex(const TLumoraList& list, const QString& str);
QString FindContainsCompacted(const TLumoraList& list, const QString& str);
// The text of str closest to any dye's names; distance (from 1 down) says how close.
QString FindClosest(const TLumoraList& list, const QStringList& str, double& distance);
// The name of the dye most similar to str, when the best similarity exceeds 1; empty otherwise.
QString FindSimilar(const TLumoraList& list, const QString& str);

} // namespace lumora::spectra
