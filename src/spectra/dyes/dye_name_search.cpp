/*
 * Runs the library-wide name searches, and none of them changes the list. The compacted searches
 * share BestCompacted, which compacts the query once; FindClosest and FindSimilar each keep only a
 * strictly better score.
 */
#include "spectra/dyes/dye_name_search.h"

#include "common/text_helpers.h"

#include <utility>

namespace lumora::spectra {

using common::CompactString;

namespace {

// Compares the lengths of the returned uncompacted synonyms; an empty result never counts, so
// index stays -1 when nothing matches.
template <typename Search>
std::pair<int, QString> BestCompacted(const TLumoraList& list, const QString& str, Search search) {
    const QString c = CompactString(str);
    int index = -1;
    QString best;
    for (int i = 0; i < list.Count(); ++i) {
        const QString s = search(list[i], c);
        if (!s.isEmpty() && s.size() > best.size()) {
            best = s;
            index = i;
        }
    }
    return {index, best};
}

QString MatchOf(const TQZSpectrum& dye, const QString& c) {
    return dye.MatchCompacted(c);
}
QString ContainsOf(const TQZSpectrum& dye, const QString& c) {
    return dye.ContainsCompacted(c);
}

} // namespace

int FindMatchCompactedIndex(const TLumoraList& list, const QString& str) {
    return BestCompacted(list, str, MatchOf).first;
}
QString FindMatchCompacted(const TLumoraList& list, const QString& str) {
    return BestCompacted(list, str, MatchOf).second;
}
int FindContainsCompactedIndex(const TLumoraList& list, const QString& str) {
    return BestCompacted(list, str, ContainsOf).first;
}
QString FindContainsCompacted(const TLumoraList& list, const QString& str) {
    return BestCompacted(list, str, ContainsOf).second;
}

// Returns the text of str, not a dye name; it stays empty, with distance 1.0, when nothing scores
// below 1.
QString FindClosest(const TLumoraList& list, const QStringList& str, double& distance) {
    distance = 1.0;
    QString result;
    for (const QString& t : str) {
        for (const TQZSpectrum* dye : list) {
            double d = 1.0;
            dye->ClosestMatch(t, d);
            if (d < distance) {
                distance = d;
                result = t;
            }
        }
    }
    return result;
}

// best rises on every higher score, but only scores above 1 set result, so a top score of 1 leaves
// it empty.
QString FindSimilar(const TLumoraList& list, const QString& str) {
    QString result;
    int best = 0;
    for (const TQZSpectrum* dye : list) {
        const int d = dye->MatchDist(str);
        if (d > best) {
            best = d;
            if (d > 1)
                result = dye->Dye();
        }
    }
    return result;
}

} // namespace lumora::spectra
