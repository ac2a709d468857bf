// Parsing a TEXT segment into the keyword store and decoding what reading the data needs.
#include "common/ansi_codepage.h"
#include "common/ascii_text.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/strict_float.h"
#include "fcs/fcs_error.h"
#include "fcs/fcs_text.h"
#include "fcs/fcs_text_keywords.h"
#include "fcs/text_source.h"

#include <QStringDecoder>
#include <algorithm>
#include <limits>

namespace lumora::fcs {

namespace {

// number counts from 1, unlike ParKeyOf: PKey(3, "N") gives "$P3N".
QString PKey(int number, const char* suffix) {
    return QStringLiteral("$P") + QString::number(number) + QLatin1String(suffix);
}

// FCS 3.1 and later write the TEXT in UTF-8 (as our writer does); older files use the
// single-byte code page, which the bytes betray by not being valid UTF-8.
QString DecodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The decoder is stateless and decodes the whole buffer at once, so one invalid UTF-8 sequence
    // anywhere sends the entire segment to the code-page path.
    if (!utf8.hasError())
        return text;
    return common::FromAnsi(bytes);
}

char UpperFirst(const QString& text) {
    if (text.isEmpty())
        return 0;
    const QChar c = common::AsciiUpper(text[0]);
    // A character above Latin-1 becomes '?', which matches none of the type or mode letters tested
    // later ('A', 'D', 'L').
    return c.unicode() < 256 ? char(c.unicode()) : '?';
}

} // namespace

QStringList TText::SplitText(const QString& Text, QChar Delim) {
    const QString text = common::TrimControl(Text);
    QStringList pieces;
    qsizetype i = 0;
    // Delimiters at the very start are skipped and never yield empty leading pieces.
    while (i < text.size() && text[i] == Delim)
        ++i;
    QString piece;
    bool open = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != Delim) {
            piece.append(c);
            open = true;
        } else if (i + 1 < text.size() && text[i + 1] == Delim) {
            piece.append(Delim);
            open = true;
            ++i;
        } else {
            pieces.append(piece);
            piece.clear();
            open = false;
        }
    }
    // Text after the last delimiter is kept as a final piece, so a body without a closing
    // delimiter still keeps its last value.
    if (open && !piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

QString TText::RestrictSpillover(const QString& Value, const QStringList& ParList) {
    const QStringList pieces = Value.split(u',');
    // With fewer than four comma pieces nothing is kept, so a one-parameter text such as "1,FSC,1"
    // (three pieces) yields empty.
    if (pieces.size() < 4)
        return {};
    int32_t n = 0;
    if (!common::TryStrToInt(pieces[0], n) || n < 1)
        return {};
    // The text needs n names plus n*n values after the count: n = 2 needs 1 + 2 + 4 = 7 pieces.
    // The 64-bit product keeps n*n from overflowing.
    if (int64_t(pieces.size()) < int64_t(n) * n + n + 1)
        return {};
    std::vector<int> kept;
    for (int i = 0; i < n; ++i) {
        const QString& name = pieces[i + 1];
        if (std::any_of(ParList.begin(), ParList.end(),
                        [&](const QString& p) { return common::AsciiSameText(p, name); }))
            kept.push_back(i);
    }
    if (kept.empty())
        return {};
    // The output keeps the input layout: the kept count, the kept names in their original order,
    // then the kept rows and columns.
    QString out = QString::number(kept.size());
    for (int i : kept)
        out += u',' + pieces[i + 1];
    for (int i : kept)
        for (int j : kept) {
            double v = 0;
            // Row i, column j sits at piece n + 1 + i*n + j: for n = 3, i = 1 and j = 2, that is
            // piece 9. An unparseable value is written as 0.
            if (!common::TryStrToFloatInvariant(pieces[n + 1 + qsizetype(i) * n + j], v))
                v = 0;
            out += u',' + common::FloatToStrInvariant(v);
        }
    return out;
}

void TText::ReadSpillover(std::vector<std::vector<double>>& Matrix,
                          std::vector<int32_t>& Inds) const {
    Matrix.clear();
    Inds.clear();
    QString text = common::TrimControl(GetValue(QStringLiteral("$SPILLOVER")));
    // Two other spellings are tried in turn when $SPILLOVER is empty.
    if (text.isEmpty())
        text = common::TrimControl(GetValue(QStringLiteral("SPILL")));
    if (text.isEmpty())
        text = common::TrimControl(GetValue(QStringLiteral("SPILOVER")));
    if (text.isEmpty())
        return;
    const QStringList pieces = text.split(u',');
    int32_t n = 0;
    if (!common::TryStrToInt(common::TrimControl(pieces[0]), n) || n < 1 ||
        int64_t(pieces.size()) < int64_t(n) * n + n + 1)
        return;
    std::vector<int32_t> inds(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        // Each name must resolve through ParIndByName; one unknown name drops the whole matrix.
        inds[size_t(i)] = ParIndByName(pieces[i + 1]);
        if (inds[size_t(i)] < 0)
            return;
    }
    std::vector<std::vector<double>> matrix(static_cast<size_t>(n),
                                            std::vector<double>(static_cast<size_t>(n)));
    // StrToFloatStrict raises on any bad value; returning from the catch leaves Matrix and Inds
    // empty, as they were cleared above.
    try {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                matrix[size_t(i)][size_t(j)] =
                    common::StrToFloatStrict(pieces[n + 1 + qsizetype(i) * n + j]);
    } catch (const lumora::Error&) {
        return;
    }
    // The diagonal is a channel's own signal, whatever the file says.
    for (int i = 0; i < n; ++i)
        matrix[size_t(i)][size_t(i)] = 1;
    // Each recorded deletion at or below an index shifts that index down by one: with deletion 2
    // recorded, index 5 becomes 4.
    for (int32_t d : deletedPars_)
        for (int32_t& ind : inds)
            if (ind >= d)
                --ind;
    Matrix = std::move(matrix);
    Inds = std::move(inds);
}

TText::TText(const QStringList& ParList, TTextSource& src, int64_t len, int32_t adecimate)
    : decimate_(adecimate) {
    // A len of 0 or less is refused, so the byte read below as the delimiter always exists;
    // BytesLeft bounds the buffer size.
    if (len <= 0 || len > src.BytesLeft())
        throw EFCSBadFile("TEXT segment lies outside the file");
    QByteArray bytes(qsizetype(len), Qt::Uninitialized);
    if (src.Read(bytes.data(), len) != len)
        throw EFCSBadFile("File size is smaller then it is supposed to be");
    // The first byte is the delimiter; only the body after it is decoded and then split at that
    // delimiter.
    Delim = bytes[0];
    const QStringList pieces = SplitText(DecodeText(bytes.mid(1)), QChar(uchar(Delim)));
    // Pieces pair up as key and value; an odd trailing piece is dropped.
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        QString key = common::TrimControl(pieces[i]);
        // FCS keywords ignore case: the standard's ("$"-keywords) are kept in their upper-case
        // form, in which every lookup names them.
        if (key.startsWith(u'$'))
            key = common::AsciiUpperCase(key);
        // Empty keys are skipped. A repeated key updates the value at its first position through
        // Add.
        if (!key.isEmpty())
            Add(key, common::TrimControl(pieces[i + 1]));
    }

    const int parCount = ParCount();
    // Every parameter takes TEXT bytes for its keywords: a larger count is a damaged file, and
    // must not size the tables below.
    if (parCount > len)
        throw EFCSBadFile("Parameter count does not fit the TEXT segment");
    // Both counts start equal; only a ParList restriction makes them differ.
    par_Count_after = par_count_before = parCount;
    UpdateNameToIndBefore();
    TimePar = TimeParNumber();

    // To restrict the parameters, a full copy is kept, every $Pn key is dropped, and the chosen
    // parameters are copied back from the copy as 0..m-1, in the order NamesToIndsBefore returns.
    if (!ParList.isEmpty()) {
        const std::vector<int32_t> inds = NamesToIndsBefore(ParList);
        const std::unique_ptr<TText> clone = Clone();
        DeleteAllPars();
        for (size_t j = 0; j < inds.size(); ++j)
            CopyParFrom(*clone, inds[j], int(j));
        // The spillover is cut to the same names, so its size stays in step with the new $PAR.
        if (ContainsKey(QStringLiteral("$SPILLOVER")))
            SetValue(QStringLiteral("$SPILLOVER"),
                     RestrictSpillover(GetValue(QStringLiteral("$SPILLOVER")), ParList));
        par_Count_after = int32_t(inds.size());
        Set_PAR(*this, par_Count_after);
    }
    UpdateNameToIndAfter();

    // Without $DATATYPE the store holds keywords only: pars stays empty and tot stays 0.
    const QString dataType = GetValue(QStringLiteral("$DATATYPE"));
    if (dataType.isEmpty())
        return;
    DataType = UpperFirst(dataType);
    const QString mode = GetValue(QStringLiteral("$MODE"));
    if (mode.isEmpty())
        throw lumora::Error("FCS Error: Cannot get mandatory pars");
    Mode = UpperFirst(mode);
    try {
        // A missing or malformed $TIMESTEP leaves timestep at 0.
        timestep = common::StrToFloatStrict(GetValue(QStringLiteral("$TIMESTEP")));
    } catch (const lumora::Error&) {
        timestep = 0;
    }

    const QString byteOrd = GetValue(QStringLiteral("$BYTEORD"));
    QStringList entries;
    // Entries are comma-separated ("1,2,3,4"), or, when the text has no comma, each character is
    // one entry ("4321"); at most 8 entries are read.
    if (byteOrd.contains(u','))
        entries = byteOrd.split(u',');
    else
        for (QChar c : byteOrd)
            entries.append(QString(c));
    ByteOrd.fill(0);
    ByteCount = int32_t(std::min<qsizetype>(entries.size(), 8));
    for (int i = 0; i < ByteCount; ++i)
        ByteOrd[size_t(i)] = common::StrToInt(common::TrimControl(entries[i]));
    if (ByteCount > 0) {
        // Two entries are extended in steps of 2: "1,2" gives 1..8, and "2,1" gives
        // 2,1,4,3,6,5,8,7.
        if (ByteCount == 2) {
            for (int i = 0; i < 6; ++i)
                ByteOrd[size_t(i + 2)] = ByteOrd[size_t(i)] + 2;
        } else if (DataType == 'D') {
            const bool reversed = ByteOrd[0] > ByteOrd[1];
            for (int i = 0; i < 8; ++i)
                ByteOrd[size_t(i)] = reversed ? 8 - i : i + 1;
        } else if (ByteCount == 4) {
            for (int i = 0; i < 4; ++i)
                ByteOrd[size_t(i + 4)] = ByteOrd[size_t(i)] + 4;
        }
        // ByteCount reads 8 from here on; other entry counts keep their entries, with zeros after
        // them.
        ByteCount = 8;
    }
    // An empty $BYTEORD compares 0 < 0 and yields big-endian.
    LittleEndian = ByteOrd[0] < ByteOrd[1];

    pars.assign(size_t(par_Count_after), TPar{});
    for (int k = 0; k < par_Count_after; ++k) {
        const int p = k + 1;
        TPar& par = pars[size_t(k)];
        const QString bitsText = common::TrimControl(GetValue(PKey(p, "B")));
        // A negative or non-numeric $PnB reads as 0, and the loop further down replaces it with
        // the widest width.
        if (!common::TryStrToInt(bitsText, par.bits) || par.bits < 0)
            par.bits = 0;
        if (DataType == 'A' && GetValue(PKey(p, "B")) == QLatin1String("*")) {
            src.notimplemented = true;
            src.ShowMessage(QStringLiteral("Variable length ASCII data are not implemented yet. "
                                           "And I am not going to do that."));
        }
        const QString parType = common::TrimControl(GetValue(PKey(p, "DATATYPE")));
        // A per-parameter $PnDATATYPE overrides the set's type, and any difference sets
        // MixedDataType.
        par.DataType = parType.isEmpty() ? DataType : UpperFirst(parType);
        if (par.DataType != DataType)
            MixedDataType = true;
        par.name = common::TrimControl(GetValue(PKey(p, "N")));
        // An unnamed parameter is named from its index counted from 0: the third one becomes
        // "nn2".
        if (par.name.isEmpty())
            par.name = QStringLiteral("nn") + QString::number(k);
        try {
            par.resolution = IntValue(PKey(p, "R"));
        } catch (const lumora::Error&) {
            par.resolution = 0;
        }
        // The mask covers the smallest power of two at or above $PnR: R = 1000 or 1024 gives m =
        // 10 and mask 1023, and R = 1 gives mask 0. Without a positive R the mask is 24 bits wide,
        // and m stops at 62.
        int m = 24;
        if (par.resolution > 0) {
            m = 0;
            while (m < 62 && (int64_t(1) << m) < par.resolution)
                ++m;
        }
        par.mask = (int64_t(1) << m) - 1;
        par.DisplayLog = common::AsciiSameText(ParOfParValue(p, QStringLiteral("DISPLAY")), u"LOG");
        const QString gain = common::TrimControl(GetValue(PKey(p, "G")));
        // The gain stays at 1 when $PnG is absent or malformed.
        par.gain = 1;
        if (!gain.isEmpty()) {
            try {
                par.gain = common::StrToFloatStrict(gain);
            } catch (const lumora::Error&) {
                par.gain = 1;
            }
        }
        const QString longName = common::TrimControl(GetValue(PKey(p, "S")));
        const QString shortName = common::TrimControl(GetValue(PKey(p, "N")));
        // When $PnS is absent or only repeats $PnN, a #PnLabel other than "NA" (ASCII case
        // ignored) is written into the store as $PnS.
        if (longName.isEmpty() || longName == shortName) {
            const QString label = common::TrimControl(
                GetValue(QStringLiteral("#P") + QString::number(p) + QStringLiteral("Label")));
            if (!label.isEmpty() && !common::AsciiSameText(label, u"NA"))
                SetValue(PKey(p, "S"), label);
        }
        // split never returns an empty list, so amp[0] exists. "4,1" gives decade 4 and intersect
        // 1, and a single piece leaves intersect at 1.
        const QStringList amp = GetValue(PKey(p, "E")).split(u',');
        par.decade = amp.isEmpty() ? 0 : common::StrToFloatStrict(amp[0]);
        par.intersect = amp.size() < 2 ? 1 : common::StrToFloatStrict(amp[1]);
    }
    // A data set that declares $DATATYPE but has no parameters is refused, after the source is
    // marked.
    if (par_Count_after < 1) {
        src.notimplemented = true;
        throw lumora::Error("Error reading a dataset");
    }

    int32_t maxbits = 0;
    for (const TPar& par : pars)
        maxbits = std::max(maxbits, par.bits);
    int64_t eventLength = 0;
    for (TPar& par : pars) {
        // A parameter without a width takes the widest declared one: widths 16, 0, 32 become 16,
        // 32, 32.
        if (par.bits == 0)
            par.bits = maxbits;
        par.bytes = par.bits / 8;
        // A width that is not a multiple of 8 rounds up to whole bytes (10 bits gives 2 bytes) and
        // marks the source compressed; the length check below may clear that mark.
        if (par.bits % 8 != 0) {
            ++par.bytes;
            src.compressed = true;
        }
        eventLength += par.bytes;
    }

    const int64_t total = IntValue(QStringLiteral("$TOT"));
    if (total > std::numeric_limits<int32_t>::max() || total < std::numeric_limits<int32_t>::min())
        throw EFCSBadFile("Event count is out of range");
    tot = int32_t(total);
    OriginalTotal = tot;
    if (Mode == 'L') {
        const int64_t dataLen = src.DataLen(*this);
        // A list-mode $TOT of 0 or less is derived from the data length: 1000 bytes with 8-byte
        // events give 125.
        if (tot <= 0) {
            if (eventLength == 0)
                throw lumora::Error("Division by zero");
            tot = int32_t(
                std::clamp<int64_t>(dataLen / eventLength, 0, std::numeric_limits<int32_t>::max()));
        }
        // When all events fit the data at whole-byte widths, the compressed mark is dropped.
        if (int64_t(tot) * eventLength <= dataLen)
            src.compressed = false;
    } else {
        src.compressed = false;
    }

    // adecimate 3 turns tot 1000 into 1000 / 4 = 250, while adecimate -100 caps 1000 at 100 and
    // leaves 50 as it is; $TOT is rewritten so the store matches tot.
    if (adecimate > 0) {
        tot = int32_t(int64_t(tot) / (int64_t(adecimate) + 1));
        Set_TOT(*this, tot);
    } else if (adecimate < 0 && -int64_t(adecimate) < tot) {
        tot = int32_t(-int64_t(adecimate));
        Set_TOT(*this, tot);
    }

    // prizmpar ends as the last index named exactly "PRISM", or -1 when none. ParCount is read
    // again, after any restriction has rewritten $PAR, and the loop is also bounded by pars.
    prizmpar = -1;
    const int parCountNow = ParCount();
    for (int i = 0; i < parCountNow && size_t(i) < pars.size(); ++i)
        if (pars[size_t(i)].name == QLatin1String("PRISM"))
            prizmpar = i;
}

} // namespace lumora::fcs
