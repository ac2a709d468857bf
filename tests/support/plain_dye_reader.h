#pragma once
// A dye library stream read the plain way: field by field from the device with the stream
// readers, each curve in a vector of its own. Whatever the library's own loader does to be fast,
// it must give exactly what this gives, for good and for damaged streams alike.
#include "common/error.h"
#include "common/point_f.h"
#include "common/stream_tools.h"
#include "common/text_helpers.h"
#include "spectra/dyes/dye_library.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lumora::support {

struct PlainDye {
    int32_t version = 0;
    bool badWL = false;
    QString iupac, smiles, formula, pubChem;
    QStringList synonyms;    // the stored list (version 5 on)
    QString versionFourName; // the name a version 4 block holds
    std::vector<common::TPointF> em, ex;
};

struct PlainLibrary {
    std::vector<PlainDye> dyes; // those read before an error
    QString error;              // empty when the stream was read whole
};

inline std::vector<common::TPointF> ReadPlainPoints(QIODevice& st) {
    const int32_t count = common::ReadInt32(st);
    if (count <= 0)
        return {};
    common::CheckCount(st, count, 8);
    std::vector<common::TPointF> points;
    for (int32_t i = 0; i < count; ++i) {
        const float x = common::ReadSingle(st);
        const float y = common::ReadSingle(st);
        points.push_back({x, y});
    }
    return points;
}

inline PlainDye ReadPlainDye(QIODevice& st) {
    PlainDye dye;
    dye.version = common::ReadInt32(st);
    if (dye.version > 1)
        dye.badWL = common::ReadByte(st) != 0;
    if (dye.version > 2) {
        dye.iupac = common::ReadUnicodeString(st);
        dye.smiles = common::ReadUnicodeString(st);
        dye.formula = common::ReadUnicodeString(st);
        dye.pubChem = common::ReadUnicodeString(st);
    }
    if (dye.version > 4) {
        common::ReadStringList(st, dye.synonyms);
    } else if (dye.version == 4) {
        common::ReadUnicodeString(st);
        dye.versionFourName = common::ReadUnicodeString(st);
    }
    dye.em = ReadPlainPoints(st);
    dye.ex = ReadPlainPoints(st);
    return dye;
}

inline PlainLibrary ReadPlainLibrary(QIODevice& st) {
    PlainLibrary library;
    try {
        common::ReadInt32(st);
        const int32_t count = common::ReadInt32(st);
        for (int32_t i = 0; i < count; ++i)
            library.dyes.push_back(ReadPlainDye(st));
    } catch (const lumora::Error& e) {
        library.error = e.message();
    }
    return library;
}

// The curve a plain read gives once the loader's rule for the oldest blocks is applied.
inline std::vector<common::TPointF> PlainCurve(const PlainDye& plain,
                                               const std::vector<common::TPointF>& points) {
    spectra::TQZPointList curve(points);
    if (plain.version == 1 && !curve.IsWLCorrect())
        curve.SortWL();
    const auto p = curve.Points();
    return {p.begin(), p.end()};
}

// Where a loaded dye differs from the plain reading of its block; empty when it does not.
inline QString DifferenceFromPlain(const spectra::TQZSpectrum& dye, const PlainDye& plain) {
    const QStringList names =
        plain.version == 4 ? QStringList{plain.versionFourName} : plain.synonyms;
    QStringList compacted;
    for (const QString& s : names)
        compacted.append(common::CompactString(QStringView(s)));
    if (dye.Synonyms() != names || dye.CompactedSynonyms() != compacted)
        return QStringLiteral("names");
    if (dye.BadWL != (plain.version > 1 && plain.badWL))
        return QStringLiteral("BadWL");
    if (dye.IUPAC != plain.iupac || dye.Smiles != plain.smiles || dye.Formula != plain.formula ||
        dye.PubChem != plain.pubChem)
        return QStringLiteral("texts");
    const std::pair<const spectra::TQZPointList*, const std::vector<common::TPointF>*> curves[] = {
        {&dye.em, &plain.em}, {&dye.ex, &plain.ex}};
    for (const auto& [curve, stored] : curves) {
        const std::vector<common::TPointF> expected = PlainCurve(plain, *stored);
        const auto points = curve->Points();
        if (points.size() != expected.size() ||
            (!expected.empty() &&
             std::memcmp(points.data(), expected.data(), points.size_bytes()) != 0))
            return QStringLiteral("points");
        if (reinterpret_cast<std::uintptr_t>(points.data()) % alignof(common::TPointF) != 0)
            return QStringLiteral("alignment");
        // The lookup sees the curve's order as a curve of its own does.
        const spectra::TQZPointList own(points);
        for (float wl : {-1.0f, 400.0f, 455.5f, 520.25f, 700.0f})
            if (std::bit_cast<uint32_t>(curve->Value(wl)) != std::bit_cast<uint32_t>(own.Value(wl)))
                return QStringLiteral("value at %1").arg(wl);
    }
    return QString();
}

// Where a loaded list (and the error its loading raised) differs from the plain reading.
inline QString DifferenceFromPlain(const spectra::TLumoraList& list, const QString& error,
                                   const PlainLibrary& plain) {
    if (error != plain.error)
        return QStringLiteral("error \"%1\" instead of \"%2\"").arg(error, plain.error);
    if (list.Count() != int(plain.dyes.size()))
        return QStringLiteral("%1 dyes instead of %2").arg(list.Count()).arg(plain.dyes.size());
    for (int i = 0; i < list.Count(); ++i) {
        const QString difference = DifferenceFromPlain(list[i], plain.dyes[size_t(i)]);
        if (!difference.isEmpty())
            return QStringLiteral("dye %1: %2").arg(i).arg(difference);
    }
    return QString();
}

} // namespace lumora::support
