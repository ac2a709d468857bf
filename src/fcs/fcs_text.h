#pragma once
// The TEXT segment of one FCS data set: keyword/value pairs in the order they were first added,
// plus the decoded description of the parameters that reading the data needs.
//
// Keys are compared exactly (case-sensitive) unless an operation says otherwise. Parameter
// operations that take an argument n, From_n or To_n count parameters from 0 and address the
// keywords of parameter number n + 1 ($P1N for n = 0); ParOfParValue and the three
// ...ByIndexK operations take the number itself (from 1).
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
    // Delim, unless a key or value begins or ends with it (its doubled byte would then stand
    // beside a separating delimiter, which readers split differently): then the first
    // punctuation character that occurs in no key or value, else the first that begins and ends
    // none. Raises lumora::Error naming the keyword when every candidate begins or ends one.
    char WriteDelimiter() const;

    // --- parameters ---
    // The typed accessors of the standard keywords (Get_TOT, Set_PnN, ...) are free functions
    // over the store: fcs_text_keywords.h.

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

    const QHash<QString, int32_t>& NameToIndBefore() const { return nameToIndBefore_; }
    const QHash<QString, int32_t>& NameToIndAfter() const { return nameToIndAfter_; }
    const std::vector<int32_t>& DeletedPars() const { return deletedPars_; }
    int32_t Decimate() const { return decimate_; }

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
    // $PAR when it is 1 or more, else the largest $P number among the keys; 0 on any failure.
    int ParCount() const;
    QString ParLabel(int n) const;
    void Reindex();
    // Positions of the keys of parameter number K ("$" or "$P"/"$p", a digit run, 0 when empty),
    // in store order; built once after the keys change, so that copying every parameter of a
    // store reads each key once.
    const std::vector<int>& KeysOfNumber(int K) const;
    void FillFrom(const std::vector<std::pair<QString, QString>>& pairs);

    int32_t decimate_ = 0;
    std::vector<int32_t> deletedPars_;
    QHash<QString, int32_t> nameToIndBefore_;
    QHash<QString, int32_t> nameToIndAfter_;

    std::vector<std::pair<QString, QString>> pairs_;
    QHash<QString, int> index_; // key -> position in pairs_
    mutable std::unordered_map<int, std::vector<int>> parKeys_;
    mutable bool parKeysValid_ = false;
};

} // namespace lumora::fcs
