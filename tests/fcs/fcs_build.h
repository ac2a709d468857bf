#pragma once
// Small FCS files assembled byte by byte: a header, a TEXT of the given pairs and raw data
// bytes, so that tests can state every type, byte order, version and damage the writer never
// produces.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstring>
#include <utility>

namespace fcsbuild {

// A reader over bytes held in memory.
struct MemoryFile {
    explicit MemoryFile(const QByteArray& bytes) : bytes_(bytes), buffer(&bytes_) {
        buffer.open(QIODevice::ReadOnly);
    }
    QByteArray bytes_;
    QBuffer buffer;
};

struct DataSetSpec {
    QByteArray version = "3.1";
    QList<std::pair<QByteArray, QByteArray>> pairs;
    QByteArray data;
    QByteArray analysis;
    bool headerOffsets = true; // false: the header's DATA fields are blank
    char delim = '/';
};

inline QByteArray Field8(long long v) {
    return QByteArray::number(v).rightJustified(8, ' ');
}

inline QByteArray Padded(long long v) {
    return QByteArray::number(v).rightJustified(10, '0');
}

// The keywords of list-mode data: type, byte order, event count and per parameter its name
// and bit width (no amplification), then the extra pairs.
inline QList<std::pair<QByteArray, QByteArray>>
Pars(const QByteArray& type, const QByteArray& byteord, int tot,
     QList<std::pair<QByteArray, int>> params,
     QList<std::pair<QByteArray, QByteArray>> extra = {}) {
    QList<std::pair<QByteArray, QByteArray>> p{{"$DATATYPE", type},
                                               {"$MODE", "L"},
                                               {"$BYTEORD", byteord},
                                               {"$TOT", QByteArray::number(tot)},
                                               {"$PAR", QByteArray::number(params.size())}};
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray n = "$P" + QByteArray::number(i + 1);
        p.append({n + "N", params[i].first});
        p.append({n + "B", QByteArray::number(params[i].second)});
        p.append({n + "E", "0,0"});
    }
    return p + extra;
}

// One data set; nextData > 0 is written as its $NEXTDATA.
inline QByteArray BuildDataSet(const DataSetSpec& s, long long nextData = 0) {
    auto textFor = [&](long long ds, long long de, long long as, long long ae) {
        QByteArray t(1, s.delim);
        auto add = [&](const QByteArray& k, const QByteArray& v) {
            t += k + s.delim + v + s.delim;
        };
        add("$BEGINDATA", Padded(ds));
        add("$ENDDATA", Padded(de));
        add("$BEGINANALYSIS", Padded(as));
        add("$ENDANALYSIS", Padded(ae));
        add("$NEXTDATA", Padded(nextData));
        for (const auto& [k, v] : s.pairs)
            add(k, v);
        return t;
    };
    const long long textStart = 58;
    const long long textLen = textFor(0, 0, 0, 0).size();
    const long long ds = textStart + textLen;
    const long long de = ds + s.data.size() - 1;
    const long long as = s.analysis.isEmpty() ? 0 : de + 1;
    const long long ae = s.analysis.isEmpty() ? 0 : as + s.analysis.size() - 1;
    QByteArray out = "FCS" + s.version.leftJustified(7, ' ');
    out += Field8(textStart) + Field8(textStart + textLen - 1);
    out += s.headerOffsets ? Field8(ds) + Field8(de) : QByteArray(16, ' ');
    out += Field8(as) + Field8(ae);
    out += textFor(ds, de, as, ae);
    out += s.data;
    out += s.analysis;
    return out;
}

template <typename T> QByteArray Bytes(std::initializer_list<T> values, bool bigEndian = false) {
    QByteArray out;
    for (T v : values) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        if (bigEndian)
            std::reverse(b, b + sizeof(T));
        out.append(b, sizeof(T));
    }
    return out;
}

} // namespace fcsbuild
