#pragma once
// A dye library stream read the plain way: field by field from the device with the stream
// readers, each curve in a vector of its own. Whatever the library's own loader does to be fast,
// it must give exactly what this gives, for good and for damaged streams alike.
#include "common/error.h"
#include "common/point_f.h"
#include "common/stream_tools.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>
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

} // namespace lumora::support
