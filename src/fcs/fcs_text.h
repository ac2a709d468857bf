#pragma once
// The TEXT segment of one FCS data set: keyword/value pairs in the order they were first added,
// plus the decoded description of the parameters that reading the data needs.
//
// Keys are compared exactly (case-sensitive) unless an operation says otherwise. Parameter
// operations that take an argument n, From_n or To_n count parameters from 0 and address the
// keywords of parameter number n + 1 ($P1N for n = 0); ParOfParValue and the three
// ...ByIndexK operations take the number itself (from 1).
#include "common/date_time.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QIODevice;

namespace lumora::fcs {

class TTextSource;

// One parameter as the data decoder sees it.
struct TPar {
    QString name; // trimmed $PnN, or "nn" and the index from 0 when that is empty
    int32_t bits = 0;
    int32_t bytes = 0;
    int64_t resolution = 0;
    int64_t mask = 0;
    double decade = 0;
    double intersect = 0;
    double gain = 0;
    bool DisplayLog = false;
    char DataType = 0;
};

struct TKeyTextValue {
    QString Key;  // the whole key
    QString Text; // the key after the parameter number: "N" for $P3N
    QString Value;
};

class TText {
public:
    // An empty store: delimiter "/", no keys, no parameters.
    explicit TText(int32_t adecimate = 0);
    // Parses the TEXT segment of len bytes (first delimiter included) at src's position and
    // decodes the parameters; ParList keeps only the parameters of those names (empty: all),
    // adecimate > 0 divides the event count by adecimate + 1, < 0 caps it at -adecimate.
    // Raises lumora::Error for malformed mandatory keywords and EFCSBadFile when len or a count
    // cannot fit the source.
    TText(const QStringList& ParList, TTextSource& src, int64_t len, int32_t adecimate);

    // The body split at single delimiters; a doubled delimiter stands for one.
    static QStringList SplitText(const QString& Text, QChar Delim);
    // A spillover text cut down to the names of ParList (ASCII case ignored); empty when
    // nothing is kept or the text is malformed.
    static QString RestrictSpillover(const QString& Value, const QStringList& ParList);
    // The spillover matrix (row i: spill of parameter i into each parameter) and the index of
    // each row's parameter; both empty when no usable spillover keyword exists.
    void ReadSpillover(std::vector<std::vector<double>>& Matrix, std::vector<int32_t>& Inds) const;

    // A new empty store that then takes everything of this one.
    std::unique_ptr<TText> Clone() const;
    // Replaces pairs, name maps and every decoded field by txt's; nothing when txt is null.
    void Assign(const TText* txt);

    // --- keywords ---
    // Set-or-add: a present key keeps its place.
    void Add(const QString& Key, const QString& Value) { SetValue(Key, Value); }
    void SetValue(const QString& key, const QString& Value);
    // Empty when the key is absent.
    QString GetValue(const QString& key) const;
    bool ContainsKey(const QString& key) const { return index_.contains(key); }
    // Removes the key when present; the later keys move up.
    void Remove(const QString& key);
    void Clear();
    // 0 for an empty (trimmed) value; raises lumora::Error "'<text>' is not a valid integer
    // value" for text that is not a 64-bit integer.
    int64_t IntValue(const QString& key) const;

    int count() const { return int(pairs_.size()); }
    const std::pair<QString, QString>& Pair(int i) const { return pairs_[size_t(i)]; }
    auto begin() const { return pairs_.begin(); }
    auto end() const { return pairs_.end(); }
    QStringList Keys() const;

    // Bytes that WriteTo produces.
    int64_t Size() const;
    // Position of the first key equal to key ignoring ASCII case; -1 when none.
    int KeyIndex(const QString& key) const;
    // Puts key (with value) at position Ind of the pairs without it; an empty value removes the
    // key. Raises "Index <Ind> out of bounds" (and changes nothing) unless 0 <= Ind <= count,
    // and Ind < count when key is present.
    void InsertAt(int Ind, const QString& key, const QString& value);
    QString FindFirstKeyContaining(const QString& Substring, bool IgnoreCase) const;
    QString FindFirstValueContaining(const QString& Substring, bool IgnoreCase) const;
    QString FindFS() const { return FindFirstValueContaining(QStringLiteral("FS"), true); }
    QString FindSS() const { return FindFirstValueContaining(QStringLiteral("SS"), true); }
    // True when a key looks like $P<number>DATATYPE with a number of at least 1.
    bool HasPnDataTypeKey() const;

    // The TEXT body: the delimiter, then key, delimiter, value, delimiter for every pair, in
    // UTF-8; a delimiter byte inside a key or value is doubled and an empty key or value is
    // written as one blank. The delimiter is WriteDelimiter(). Raises lumora::Error "Stream
    // write error" when the device refuses.
    void WriteTo(QIODevice& f) const;
    QByteArray ToBytes() const;
    // Delim, unless a key or value begins with it (no doubling could then read back exactly):
    // then the first punctuation character that occurs in no key or value, else the first that
    // begins none. Raises lumora::Error naming the keyword when every candidate begins one.
    char WriteDelimiter() const;

    // --- parameters ---
    // Key form [$|#]P<digits><rest>: the number (>= 1) with what stands before and after the
    // digits; 0 and empty outputs otherwise.
    static int ParKey(const QString& Key, QString& Prefix, QString& Suffix);
    // The number after "$P" (any case), nothing needing to follow it; -1 otherwise.
    static int GetParNum(const QString& key);

    QString ParShortName(int n) const;
    QString ParLongName(int n) const;
    // Short name, " / " long name when it differs, " : " label when it says something new.
    QString ParSomeName(int n) const;
    // Short names of the listed indices, or of every parameter when ParList is empty.
    QStringList ParNameList(const std::vector<int>& ParList = {}) const;
    int ParIndByShortName(const QString& pname) const;
    // As ParIndByShortName, else the first parameter whose short name begins pname.
    int ParIndByName(const QString& pname) const;
    // "$P" + pnum + ppname, or the vendor form "P" + pnum + ppname when that is empty.
    QString ParOfParValue(int pnum, const QString& ppname) const;
    // The distinct texts after the parameter number of $Pn... and Pn... keys, first seen first.
    QStringList ParOfParNames() const;
    // Number (from 1) of the parameter named "Time" (ASCII case ignored); 0 when none.
    int TimeParNumber() const;
    QStringList GetKeysWithIndexK(int K) const;
    std::vector<std::pair<QString, QString>> GetKeysAndTextByIndexK(int K) const;
    std::vector<TKeyTextValue> GetKeysTextAndValuesByIndexK(int K) const;
    // Parameter From_n of Text becomes parameter To_n here. Raises "Cannot copy Text Serment to
    // itself" when Text is this store.
    void CopyParFrom(const TText& Text, int From_n, int To_n);
    // Appends a 32-bit parameter named ParName and raises $PAR.
    void AddPar(const QString& ParName, bool IsLog);
    // Adds a 16-bit parameter "TIP" as number aparcount + 1 beside the keys of aparcount.
    void AddTip(int aparcount);
    // Removes the $Pn keys of the parameters 1..ParCount; other forms stay.
    void DeleteAllPars();
    // Removes parameter index n (from 0): its $P keys are dropped, the $P keys of later
    // parameters renumbered, its record removed, n remembered in DeletedPars and $PAR lowered.
    void DeleteParam(int n);
    // $PiN -> i - 1 over par_count_before; raises "Duplicate par name <name>".
    void UpdateNameToIndBefore();
    // The same over par_Count_after; raises "Duplicates not allowed" for a repeated name.
    void UpdateNameToIndAfter();
    std::vector<int32_t> NamesToIndsBefore(const QStringList& Names) const;
    std::vector<int32_t> NamesToIndsAfter(const QStringList& Names) const;
    // True for little-endian integer list-mode data of one bit width; sets Mask and BytesPerPar.
    bool DataDoNotNeedConversion();

    const QHash<QString, int32_t>& NameToIndBefore() const { return NameToIndBefore_; }
    const QHash<QString, int32_t>& NameToIndAfter() const { return NameToIndAfter_; }
    const std::vector<int32_t>& DeletedPars() const { return DeletedPars_; }
    int32_t Decimate() const { return Decimate_; }

    // --- typed keywords: every accessor reads and writes the keyword text; malformed numbers
    // read as 0. Named after the keyword with "_" in place of "$". ---
#define LUMORA_FCS_KEYWORD(Type, Name, Key, Getter, Setter)                                        \
    Type Get##Name() const {                                                                       \
        return Getter(QStringLiteral(Key));                                                        \
    }                                                                                              \
    void Set##Name(const Type& value) {                                                            \
        Setter(QStringLiteral(Key), value);                                                        \
    }
    // $PAR is read untrimmed: " 5" reads as 0.
    int32_t Get_PAR() const;
    void Set_PAR(int32_t value) {
        SetInt(QStringLiteral("$PAR"), value);
    }
    LUMORA_FCS_KEYWORD(int32_t, _TOT, "$TOT", GetInt, SetInt)
    LUMORA_FCS_KEYWORD(int32_t, _ABRT, "$ABRT", GetInt, SetInt)
    LUMORA_FCS_KEYWORD(int32_t, _LOST, "$LOST", GetInt, SetInt)
    LUMORA_FCS_KEYWORD(int32_t, _GATE, "$GATE", GetInt, SetInt)
    LUMORA_FCS_KEYWORD(int32_t, _CSMODE, "$CSMODE", GetInt, SetInt)
    LUMORA_FCS_KEYWORD(int32_t, _CSVBITS, "$CSVBITS", GetInt, SetInt)
    LUMORA_FCS_KEYWORD(int64_t, _NEXTDATA, "$NEXTDATA", GetInt64, SetInt64)
    LUMORA_FCS_KEYWORD(int64_t, _BEGINDATA, "$BEGINDATA", GetInt64, SetInt64)
    LUMORA_FCS_KEYWORD(int64_t, _ENDDATA, "$ENDDATA", GetInt64, SetInt64)
    LUMORA_FCS_KEYWORD(int64_t, _BEGINANALYSIS, "$BEGINANALYSIS", GetInt64, SetInt64)
    LUMORA_FCS_KEYWORD(int64_t, _ENDANALYSIS, "$ENDANALYSIS", GetInt64, SetInt64)
    LUMORA_FCS_KEYWORD(int64_t, _BEGINSTEXT, "$BEGINSTEXT", GetInt64, SetInt64)
    LUMORA_FCS_KEYWORD(int64_t, _ENDSTEXT, "$ENDSTEXT", GetInt64, SetInt64)
    LUMORA_FCS_KEYWORD(double, _TIMESTEP, "$TIMESTEP", GetFloat, SetFloat)
    LUMORA_FCS_KEYWORD(double, _VOL, "$VOL", GetFloat, SetFloat)
    // Each of a begin (end) pair falls back on the other when it is empty.
    QString Get_BTIM() const;
    void Set_BTIM(const QString& value) {
        SetStr(QStringLiteral("$BTIM"), value);
    }
    QString Get_BEGINDATETIME() const;
    void Set_BEGINDATETIME(const QString& value) {
        SetStr(QStringLiteral("$BEGINDATETIME"), value);
    }
    QString Get_ETIM() const;
    void Set_ETIM(const QString& value) {
        SetStr(QStringLiteral("$ETIM"), value);
    }
    QString Get_ENDDATETIME() const;
    void Set_ENDDATETIME(const QString& value) {
        SetStr(QStringLiteral("$ENDDATETIME"), value);
    }
    LUMORA_FCS_KEYWORD(QString, _SINGLESTAIN, "SINGLESTAIN", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _MODE, "$MODE", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _DATATYPE, "$DATATYPE", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _BYTEORD, "$BYTEORD", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _DATE, "$DATE", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _COM, "$COM", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _CELLS, "$CELLS", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _CYT, "$CYT", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _CYTSN, "$CYTSN", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _EXP, "$EXP", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _FIL, "$FIL", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _INST, "$INST", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _OP, "$OP", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _PROJ, "$PROJ", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _SMNO, "$SMNO", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _SRC, "$SRC", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _SYS, "$SYS", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _TR, "$TR", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _GATING, "$GATING", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _SPILLOVER, "$SPILLOVER", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _ORIGINALITY, "$ORIGINALITY", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _LAST_MODIFIED, "$LAST_MODIFIED", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _LAST_MODIFIER, "$LAST_MODIFIER", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _PLATEID, "$PLATEID", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _PLATENAME, "$PLATENAME", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _WELLID, "$WELLID", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _CARRIERID, "$CARRIERID", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _CARRIERTYPE, "$CARRIERTYPE", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _LOCATIONID, "$LOCATIONID", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _UNSTAINEDINFO, "$UNSTAINEDINFO", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _UNSTAINEDCENTERS, "$UNSTAINEDCENTERS", GetStr, SetStr)
    LUMORA_FCS_KEYWORD(QString, _FLOWRATE, "$FLOWRATE", GetStr, SetStr)
#undef LUMORA_FCS_KEYWORD

    // Parameter keywords "$P" + (n + 1) + suffix, n counted from 0.
#define LUMORA_FCS_PAR_KEYWORD(Type, Name, Suffix, Getter, Setter)                                 \
    Type Get_Pn##Name(int n) const {                                                               \
        return Getter(QStringLiteral(Suffix), n);                                                  \
    }                                                                                              \
    void Set_Pn##Name(int n, const Type& value) {                                                  \
        Setter(QStringLiteral(Suffix), n, value);                                                  \
    }
    LUMORA_FCS_PAR_KEYWORD(QString, N, "N", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, S, "S", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(int32_t, B, "B", GetParInt, SetParInt)
    LUMORA_FCS_PAR_KEYWORD(QString, R, "R", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, E, "E", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, F, "F", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, L, "L", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, O, "O", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, P, "P", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, T, "T", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(double, V, "V", GetParFloat, SetParFloat)
    LUMORA_FCS_PAR_KEYWORD(double, G, "G", GetParFloat, SetParFloat)
    LUMORA_FCS_PAR_KEYWORD(QString, D, "D", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, CALIBRATION, "CALIBRATION", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, DATATYPE, "DATATYPE", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, FEATURE, "FEATURE", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, ANALYTE, "ANALYTE", GetParStr, SetParStr)
    LUMORA_FCS_PAR_KEYWORD(QString, TAG, "TAG", GetParStr, SetParStr)
#undef LUMORA_FCS_PAR_KEYWORD

    // Fills every missing date and time keyword ($BEGINDATETIME, $ENDDATETIME, $DATE, $BTIM,
    // $ETIM) from the others, Fallback standing in for a begin that none of them gives. A
    // keyword that holds a value is never overwritten.
    void CompleteDateTime(common::TDateTime Fallback);

    // --- decoded description ---
    std::array<int32_t, 8> ByteOrd{};
    bool LittleEndian = false;
    char DataType = 0;
    char Mode = 0;
    bool MixedDataType = false;
    char Delim = '/';
    int32_t TimePar = 0;
    int32_t par_Count_after = 0;
    int32_t par_count_before = 0;
    std::vector<TPar> pars;
    int64_t Mask = 0;
    int32_t BytesPerPar = 0;
    int32_t tot = 0;
    int32_t OriginalTotal = 0;
    int32_t ByteCount = 0;
    int32_t prizmpar = 0;
    double timestep = 0;

private:
    QString GetStr(const QString& key) const {
        return GetValue(key);
    }
    void SetStr(const QString& key, const QString& value) {
        SetValue(key, value);
    }
    int32_t GetInt(const QString& key) const;
    void SetInt(const QString& key, int32_t value) {
        SetValue(key, QString::number(value));
    }
    int64_t GetInt64(const QString& key) const;
    void SetInt64(const QString& key, int64_t value) {
        SetValue(key, QString::number(value));
    }
    double GetFloat(const QString& key) const;
    void SetFloat(const QString& key, double value);
    static QString ParKeyOf(const QString& suffix, int n);
    QString GetParStr(const QString& suffix, int n) const {
        return GetStr(ParKeyOf(suffix, n));
    }
    void SetParStr(const QString& suffix, int n, const QString& value) {
        SetStr(ParKeyOf(suffix, n), value);
    }
    int32_t GetParInt(const QString& suffix, int n) const {
        return GetInt(ParKeyOf(suffix, n));
    }
    void SetParInt(const QString& suffix, int n, int32_t value) {
        SetInt(ParKeyOf(suffix, n), value);
    }
    double GetParFloat(const QString& suffix, int n) const {
        return GetFloat(ParKeyOf(suffix, n));
    }
    void SetParFloat(const QString& suffix, int n, double value) {
        SetFloat(ParKeyOf(suffix, n), value);
    }

    // $PAR when it is 1 or more, else the largest $P number among the keys; 0 on any failure.
    int ParCount() const;
    QString ParLabel(int n) const;
    void Reindex();
    // Positions of the keys of parameter number K ("$" or "$P"/"$p", a digit run, 0 when empty),
    // in store order; built once after the keys change, so that copying every parameter of a
    // store reads each key once.
    const std::vector<int>& KeysOfNumber(int K) const;
    void FillFrom(const std::vector<std::pair<QString, QString>>& pairs);

    int32_t Decimate_ = 0;
    std::vector<int32_t> DeletedPars_;
    QHash<QString, int32_t> NameToIndBefore_;
    QHash<QString, int32_t> NameToIndAfter_;

    std::vector<std::pair<QString, QString>> pairs_;
    QHash<QString, int> index_; // key -> position in pairs_
    mutable std::unordered_map<int, std::vector<int>> parKeys_;
    mutable bool parKeysValid_ = false;
};

} // namespace lumora::fcs
