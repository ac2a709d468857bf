/*
 * Holds the keyword/value pairs of an FCS TEXT segment in their order, with a hash index from key
 * to position, and builds on them the parameter queries and edits and the delimited bytes that are
 * written back. pairs_ holds the order and the content, and index_ must map each key to its
 * current position, so every removal or reorder goes through Reindex or FillFrom, while SetValue
 * only appends or overwrites. parKeys_ caches the positions of $P keys per parameter number;
 * parKeysValid_ is cleared whenever keys or positions change, and KeysOfNumber rebuilds the cache
 * on demand. Writing picks a delimiter that reads back unambiguously and doubles it inside words.
 */
#include "fcs/fcs_text.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/unique_list.h"
#include "fcs/keyword_numbers.h"

#include <QIODevice>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace lumora::fcs {

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Value of a run of decimal digits; false when it does not fit an Int32.
bool DigitsValue(QStringView digits, int& value) {
    // An int64_t accumulator lets the check run before an overflow: "2147483648" gives false. An
    // empty run gives 0 and true.
    int64_t v = 0;
    for (QChar c : digits) {
        v = v * 10 + (c.unicode() - u'0');
        if (v > std::numeric_limits<int32_t>::max())
            return false;
    }
    value = int(v);
    return true;
}

// ParKeyName(3, "N") gives "$P3N".
QString ParKeyName(int number, const char* suffix) {
    return QStringLiteral("$P") + QString::number(number) + QLatin1String(suffix);
}

void AppendEscaped(QByteArray& out, const QString& text, char delim) {
    // An empty word is written as one blank, because two delimiters side by side would read as an
    // escaped delimiter.
    if (text.isEmpty()) {
        out.append(' ');
        return;
    }
    const QByteArray bytes = text.toUtf8();
    if (!bytes.contains(delim)) {
        out.append(bytes);
        return;
    }
    // Each delimiter byte inside the word is doubled: "a/b" with '/' becomes "a//b".
    for (char b : bytes) {
        out.append(b);
        if (b == delim)
            out.append(b);
    }
}

// Keys of parameter number K: "$", "P" or "p", a run of digits (0 when empty); the rest of the
// key is its Text. requireDigit refuses the empty run.
bool KeyOfNumber(const QString& key, int K, bool requireDigit, QString& text) {
    // Example: "$P3N" with K 3 gives text "N"; "$PN" counts as number 0 unless requireDigit is
    // set.
    if (key.size() < 3 || key[0] != u'$' || (key[1] != u'P' && key[1] != u'p'))
        return false;
    qsizetype i = 2;
    while (i < key.size() && IsDigit(key[i]))
        ++i;
    if (requireDigit && i == 2)
        return false;
    int number = 0;
    if (!DigitsValue(QStringView(key).mid(2, i - 2), number))
        return false;
    if (number != K)
        return false;
    text = key.mid(i);
    return true;
}

} // namespace

TText::TText(int32_t adecimate) : decimate_(adecimate) {}

std::unique_ptr<TText> TText::Clone() const {
    // The decimate value passed here is replaced, because Assign copies every member.
    auto copy = std::make_unique<TText>(0);
    copy->Assign(this);
    return copy;
}

void TText::Assign(const TText* txt) {
    // A member-wise copy, so index_ and the parameter cache arrive consistent with pairs_.
    if (!txt || txt == this)
        return;
    *this = *txt;
}

// --- keywords ---

void TText::SetValue(const QString& key, const QString& Value) {
    // The lookup is exact-case. An existing key keeps its position and only its value changes, so
    // the parameter cache stays valid; a new key is appended at the end.
    const auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        pairs_[size_t(*it)].second = Value;
        return;
    }
    index_.insert(key, int(pairs_.size()));
    pairs_.emplace_back(key, Value);
    parKeysValid_ = false;
}

QString TText::GetValue(const QString& key) const {
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? QString() : pairs_[size_t(*it)].second;
}

void TText::Remove(const QString& key) {
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return;
    // Erasing shifts every later position, so the whole index is rebuilt.
    pairs_.erase(pairs_.begin() + *it);
    Reindex();
}

void TText::Clear() {
    pairs_.clear();
    index_.clear();
    parKeysValid_ = false;
}

void TText::Reindex() {
    parKeysValid_ = false;
    index_.clear();
    index_.reserve(qsizetype(pairs_.size()));
    for (size_t i = 0; i < pairs_.size(); ++i)
        index_.insert(pairs_[i].first, int(i));
}

void TText::FillFrom(const std::vector<std::pair<QString, QString>>& pairs) {
    // Since SetValue overwrites, a key that is repeated in pairs keeps its first position and its
    // last value.
    Clear();
    for (const auto& [key, value] : pairs)
        SetValue(key, value);
}

int64_t TText::IntValue(const QString& key) const {
    const QString value = common::TrimControl(GetValue(key));
    // A missing or blank value reads as 0.
    if (value.isEmpty())
        return 0;
    return StrToInt64(value);
}

QStringList TText::Keys() const {
    QStringList keys;
    keys.reserve(qsizetype(pairs_.size()));
    for (const auto& p : pairs_)
        keys.append(p.first);
    return keys;
}

int64_t TText::Size() const {
    // This builds the whole serialization on each call, so it raises whenever ToBytes does.
    return ToBytes().size();
}

int TText::KeyIndex(const QString& key) const {
    // This is a linear, ASCII case-insensitive scan, unlike the exact-case hash lookup of
    // GetValue.
    for (size_t i = 0; i < pairs_.size(); ++i)
        if (common::AsciiSameText(pairs_[i].first, key))
            return int(i);
    return -1;
}

void TText::InsertAt(int Ind, const QString& key, const QString& value) {
    const bool present = ContainsKey(key);
    // An existing key is removed before it is inserted, so its highest index is count() - 1.
    if (Ind < 0 || Ind > count() || (present && Ind > count() - 1))
        throw lumora::Error(QStringLiteral("Index %1 out of bounds").arg(Ind));
    std::vector<std::pair<QString, QString>> others;
    others.reserve(pairs_.size() + 1);
    // Example: keys A, B, C with InsertAt(1, "C", "x") give A, C, B; an empty value only removes
    // the key.
    for (const auto& p : pairs_)
        if (p.first != key)
            others.push_back(p);
    if (!value.isEmpty())
        others.insert(others.begin() + std::min<size_t>(size_t(Ind), others.size()), {key, value});
    // Rebuilding through FillFrom brings the index and the parameter cache in line with the new
    // order.
    FillFrom(others);
}

QString TText::FindFirstKeyContaining(const QString& Substring, bool IgnoreCase) const {
    if (Substring.isEmpty())
        return {};
    const auto cs = IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Returns the first match in keyword order, not its position.
    for (const auto& p : pairs_)
        if (p.first.contains(Substring, cs))
            return p.first;
    return {};
}

QString TText::FindFirstValueContaining(const QString& Substring, bool IgnoreCase) const {
    if (Substring.isEmpty())
        return {};
    const auto cs = IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const auto& p : pairs_)
        if (p.second.contains(Substring, cs))
            return p.second;
    return {};
}

bool TText::HasPnDataTypeKey() const {
    static const QString kEnd = QStringLiteral("DATATYPE");
    for (const auto& p : pairs_) {
        const QString key = p.first.toUpper();
        // Keys are upper-cased first, so the test ignores case; the text between "$P" and
        // "DATATYPE" must parse as a number of at least 1, so "$P0DATATYPE" does not count.
        if (!key.startsWith(u"$P") || !key.endsWith(kEnd) || key.size() < 2 + kEnd.size())
            continue;
        int32_t number = 0;
        if (common::TryStrToInt(QStringView(key).mid(2, key.size() - 2 - kEnd.size()), number) &&
            number >= 1)
            return true;
    }
    return false;
}

namespace {

bool BeginsWith(const QString& word, char d) {
    return !word.isEmpty() && word.front() == QLatin1Char(d);
}

bool EndsWith(const QString& word, char d) {
    return !word.isEmpty() && word.back() == QLatin1Char(d);
}

[[noreturn]] void CannotWrite(const QString& what, const char* where) {
    throw lumora::Error(
        QStringLiteral("%1 cannot be written: it %2 with the delimiter").arg(what, where));
}

} // namespace

char TText::WriteDelimiter() const {
    // A key or value that begins or ends with the delimiter is not written with it: its doubled
    // byte would stand next to the delimiter that separates it, and a run of three delimiters
    // is read differently by different readers (one that splits at a delimiter that no other
    // stands beside attaches the next word, one that counts the run from its start attaches the
    // delimiter to the next word). Another delimiter that no word begins or ends with reads
    // back exactly everywhere; one that occurs nowhere needs no doubling at all.
    const auto atAnEdge = [this](char d) {
        return std::any_of(pairs_.begin(), pairs_.end(), [d](const auto& p) {
            return BeginsWith(p.first, d) || EndsWith(p.first, d) || BeginsWith(p.second, d) ||
                   EndsWith(p.second, d);
        });
    };
    // The order is: keep Delim while no word touches it at an edge; otherwise take the first
    // candidate that occurs nowhere; then the first that no word touches at an edge; otherwise
    // raise.
    if (!atAnEdge(Delim))
        return Delim;
    const auto occurs = [this](char d) {
        return std::any_of(pairs_.begin(), pairs_.end(), [d](const auto& p) {
            return p.first.contains(QLatin1Char(d)) || p.second.contains(QLatin1Char(d));
        });
    };
    // The listed punctuation is tried first, then every other printable ASCII character that is
    // neither a letter nor a digit, except the current Delim.
    QByteArray candidates("|\\!~^;#*&@%+=:?<>`'\"");
    for (char c = 33; c < 127; ++c)
        if (!QChar(c).isLetterOrNumber() && !candidates.contains(c) && c != Delim)
            candidates.append(c);
    for (char d : candidates)
        if (!occurs(d))
            return d;
    for (char d : candidates)
        if (!atAnEdge(d))
            return d;
    // Every candidate is refused: name the first word at an edge of the delimiter, keywords
    // before values and beginnings before ends.
    const struct {
        bool (*at)(const QString&, char);
        const char* where;
        bool inValue;
    } edges[] = {{BeginsWith, "begins", false},
                 {BeginsWith, "begins", true},
                 {EndsWith, "ends", false},
                 {EndsWith, "ends", true}};
    for (const auto& edge : edges)
        for (const auto& [key, value] : pairs_)
            if (edge.at(edge.inValue ? value : key, Delim))
                CannotWrite((edge.inValue ? QStringLiteral("The value of the keyword \"%1\"")
                                          : QStringLiteral("The keyword \"%1\""))
                                .arg(key),
                            edge.where);
    return Delim;
}

QByteArray TText::ToBytes() const {
    // Layout: a delimiter, then each key and value, each followed by a delimiter. The pair ($PAR,
    // "2") with '/' gives "/$PAR/2/".
    const char delim = WriteDelimiter();
    QByteArray out;
    out.reserve(qsizetype(pairs_.size()) * 24 + 1);
    out.append(delim);
    for (const auto& [key, value] : pairs_) {
        AppendEscaped(out, key, delim);
        out.append(delim);
        AppendEscaped(out, value, delim);
        out.append(delim);
    }
    return out;
}

void TText::WriteTo(QIODevice& f) const {
    const QByteArray bytes = ToBytes();
    // A short write raises instead of leaving a truncated segment unreported.
    if (f.write(bytes) != bytes.size())
        throw lumora::Error("Stream write error");
}

// --- parameters ---

int TText::ParKey(const QString& Key, QString& Prefix, QString& Suffix) {
    Prefix.clear();
    Suffix.clear();
    qsizetype i = 0;
    if (i < Key.size() && (Key[i] == u'$' || Key[i] == u'#'))
        ++i;
    if (i >= Key.size() || (Key[i] != u'P' && Key[i] != u'p'))
        return 0;
    ++i;
    const qsizetype digitsStart = i;
    while (i < Key.size() && IsDigit(Key[i]))
        ++i;
    if (i == digitsStart || i >= Key.size())
        return 0;
    int number = 0;
    if (!DigitsValue(QStringView(Key).mid(digitsStart, i - digitsStart), number) || number < 1)
        return 0;
    Prefix = Key.left(digitsStart);
    Suffix = Key.mid(i);
    return number;
}

// Unlike ParKey, this requires "$", accepts a key that ends at its digits and returns 0 for "$P0".
// It gives -1 when there are no digits or they overflow: "$P12N" gives 12, "$PAR" gives -1.
int TText::GetParNum(const QString& key) {
    if (key.size() < 3 || key[0] != u'$' || (key[1] != u'P' && key[1] != u'p'))
        return -1;
    qsizetype i = 2;
    while (i < key.size() && IsDigit(key[i]))
        ++i;
    int number = 0;
    if (i == 2 || !DigitsValue(QStringView(key).mid(2, i - 2), number))
        return -1;
    return number;
}

int TText::ParCount() const {
    int32_t n = 0;
    // A $PAR that does not parse or is below 1 falls back to the largest $P number among the keys,
    // 0 when there is none.
    if (!common::TryStrToInt(common::TrimControl(GetValue(QStringLiteral("$PAR"))), n))
        n = -1;
    if (n >= 1)
        return n;
    int largest = 0;
    for (const auto& p : pairs_)
        largest = std::max(largest, GetParNum(p.first));
    return largest;
}

QString TText::ParShortName(int n) const {
    // n is 0-based, so n 0 reads $P1N.
    return common::TrimControl(GetValue(ParKeyName(n + 1, "N")));
}

QString TText::ParLongName(int n) const {
    return common::TrimControl(GetValue(ParKeyName(n + 1, "S")));
}

QString TText::ParLabel(int n) const {
    return common::TrimControl(
        GetValue(QStringLiteral("#P") + QString::number(n + 1) + QStringLiteral("Label")));
}

// Example: short "FL1", long "CD4", label "CD4 FITC" give "FL1 / CD4 : CD4 FITC"; a label "NA" in
// any case is left out.
QString TText::ParSomeName(int n) const {
    const QString shortName = ParShortName(n);
    const QString longName = ParLongName(n);
    const QString label = ParLabel(n);
    QString result = shortName;
    if (!longName.isEmpty() && longName != shortName)
        result += QStringLiteral(" / ") + longName;
    if (!label.isEmpty() && label.toUpper() != u"NA" && label != shortName && label != longName)
        result += QStringLiteral(" : ") + label;
    return result;
}

QStringList TText::ParNameList(const std::vector<int>& ParList) const {
    QStringList names;
    if (ParList.empty()) {
        const int n = ParCount();
        for (int i = 0; i < n; ++i)
            names.append(ParShortName(i));
    } else {
        for (int i : ParList)
            names.append(ParShortName(i));
    }
    return names;
}

int TText::ParIndByShortName(const QString& pname) const {
    if (common::TrimControl(pname).isEmpty())
        return -1;
    const int n = ParCount();
    for (int i = 0; i < n; ++i)
        if (common::AsciiSameText(ParShortName(i), pname))
            return i;
    return -1;
}

int TText::ParIndByName(const QString& pname) const {
    const int found = ParIndByShortName(pname);
    // An exact match (ignoring case) comes first, so "FSC-A" finds FSC-A before the prefix search
    // below could pick "FSC".
    if (found >= 0 || common::TrimControl(pname).isEmpty())
        return found;
    const int n = ParCount();
    for (int i = 0; i < n; ++i) {
        const QString name = ParShortName(i);
        // Fallback: the first parameter whose short name is a case-insensitive prefix of pname.
        if (!name.isEmpty() && name.size() <= pname.size() &&
            common::AsciiSameText(name, QStringView(pname).left(name.size())))
            return i;
    }
    return -1;
}

QString TText::ParOfParValue(int pnum, const QString& ppname) const {
    const QString number = QString::number(pnum);
    // "$P" keys are tried first, then the same key without "$"; an empty value counts as missing.
    const QString value = GetValue(QStringLiteral("$P") + number + ppname);
    if (!value.isEmpty())
        return value;
    return GetValue(QStringLiteral("P") + number + ppname);
}

QStringList TText::ParOfParNames() const {
    static const QRegularExpression digitRuns(QStringLiteral("\\d+"));
    common::TUniqueList names(false);
    for (const auto& p : pairs_) {
        // Splitting at digit runs: "$P12DISPLAY" gives "$P", "DISPLAY", and "$P3V2X" gives "V" as
        // the second piece.
        const QStringList pieces = p.first.split(digitRuns);
        // $P5 gives the empty suffix: a key of a parameter without anything after its number.
        if (pieces.size() >= 2 && (pieces[0] == u"$P" || pieces[0] == u"P"))
            names.Add(pieces[1]);
    }
    return names.ToStringList();
}

int TText::TimeParNumber() const {
    const int n = ParCount();
    // Returns the 1-based number of the first parameter named Time (trimmed, any case), 0 when
    // there is none.
    for (int i = 1; i <= n; ++i)
        if (common::AsciiSameText(common::TrimControl(GetValue(ParKeyName(i, "N"))), u"Time"))
            return i;
    return 0;
}

const std::vector<int>& TText::KeysOfNumber(int K) const {
    if (!parKeysValid_) {
        // This maps each number to the positions of its $P keys; a key with no digits is filed
        // under 0, and one whose number overflows is skipped. The returned reference belongs to
        // the cache and stays good only until the next rebuild.
        parKeys_.clear();
        for (size_t i = 0; i < pairs_.size(); ++i) {
            const QString& key = pairs_[i].first;
            if (key.size() < 3 || key[0] != u'$' || (key[1] != u'P' && key[1] != u'p'))
                continue;
            qsizetype end = 2;
            while (end < key.size() && IsDigit(key[end]))
                ++end;
            int number = 0;
            if (DigitsValue(QStringView(key).mid(2, end - 2), number))
                parKeys_[number].push_back(int(i));
        }
        parKeysValid_ = true;
    }
    static const std::vector<int> none;
    const auto it = parKeys_.find(K);
    return it == parKeys_.end() ? none : it->second;
}

QStringList TText::GetKeysWithIndexK(int K) const {
    QStringList keys;
    QString text;
    for (int i : KeysOfNumber(K))
        if (KeyOfNumber(pairs_[size_t(i)].first, K, true, text))
            keys.append(pairs_[size_t(i)].first);
    return keys;
}

std::vector<std::pair<QString, QString>> TText::GetKeysAndTextByIndexK(int K) const {
    std::vector<std::pair<QString, QString>> result;
    QString text;
    for (int i : KeysOfNumber(K))
        if (KeyOfNumber(pairs_[size_t(i)].first, K, false, text))
            result.emplace_back(pairs_[size_t(i)].first, text);
    return result;
}

std::vector<TKeyTextValue> TText::GetKeysTextAndValuesByIndexK(int K) const {
    std::vector<TKeyTextValue> result;
    QString text;
    for (int i : KeysOfNumber(K)) {
        const auto& p = pairs_[size_t(i)];
        if (KeyOfNumber(p.first, K, false, text))
            result.push_back({p.first, text, p.second});
    }
    return result;
}

void TText::CopyParFrom(const TText& Text, int From_n, int To_n) {
    if (&Text == this)
        throw lumora::Error("Cannot copy Text Serment to itself");
    // From_n and To_n are 0-based. Each key of the source parameter is rewritten after
    // "$P<To_n+1>": with From_n 0 and To_n 4, "$P1N" becomes "$P5N" and "$p1n" becomes "$P5n".
    const QString target = QStringLiteral("$P") + QString::number(To_n + 1);
    for (const TKeyTextValue& k : Text.GetKeysTextAndValuesByIndexK(From_n + 1))
        SetValue(target + k.Text, k.Value);
}

void TText::AddPar(const QString& ParName, bool IsLog) {
    // The new parameter is numbered after par_Count_after; its keys are appended, $PAR is set to
    // the new count, and pars grows to m entries.
    const int m = ++par_Count_after;
    SetValue(ParKeyName(m, "B"), QStringLiteral("32"));
    SetValue(ParKeyName(m, "R"), QStringLiteral("0"));
    SetValue(ParKeyName(m, "N"), ParName);
    SetValue(ParKeyName(m, "D"),
             IsLog ? QStringLiteral("Logarithmic,7,1.0") : QStringLiteral("Linear, 0,0"));
    SetValue(QStringLiteral("$PAR"), QString::number(m));
    pars.resize(size_t(m));
}

void TText::AddTip(int aparcount) {
    const QString pattern = QStringLiteral("P") + QString::number(aparcount);
    int anchor = -1;
    for (int i = 0; i < count() && anchor < 0; ++i) {
        const QString& key = pairs_[size_t(i)].first;
        const QStringView fromFirst = QStringView(key).left(pattern.size());
        const QStringView fromSecond = QStringView(key).mid(1).left(pattern.size());
        // The anchor is the first key whose leading characters, or those after its first
        // character, equal "P<aparcount>" ignoring case.
        if ((fromFirst.size() == pattern.size() && common::AsciiSameText(fromFirst, pattern)) ||
            (fromSecond.size() == pattern.size() && common::AsciiSameText(fromSecond, pattern)))
            anchor = i;
    }
    if (anchor < 0)
        anchor = count() - 1;
    const int m = aparcount + 1;
    // Each insert goes to anchor + 1, ahead of the ones before it, so the keys end up in the order
    // N, R, B after the anchor. An anchor of 0 appends them instead.
    if (anchor >= 1) {
        InsertAt(anchor + 1, ParKeyName(m, "B"), QStringLiteral("16"));
        InsertAt(anchor + 1, ParKeyName(m, "R"), QStringLiteral("1024"));
        InsertAt(anchor + 1, ParKeyName(m, "N"), QStringLiteral("TIP"));
    } else {
        SetValue(ParKeyName(m, "B"), QStringLiteral("16"));
        SetValue(ParKeyName(m, "R"), QStringLiteral("1024"));
        SetValue(ParKeyName(m, "N"), QStringLiteral("TIP"));
    }
    SetValue(QStringLiteral("$PAR"), QString::number(m));
}

void TText::DeleteAllPars() {
    const int n = ParCount();
    // Walking backwards keeps erasures from shifting positions not yet visited. Only "$P<k>..."
    // keys with 1 <= k <= ParCount go; "#P" keys and $PAR remain.
    for (int i = count() - 1; i >= 0; --i) {
        const int number = GetParNum(pairs_[size_t(i)].first);
        if (number >= 1 && number <= n)
            pairs_.erase(pairs_.begin() + i);
    }
    Reindex();
}

void TText::DeleteParam(int n) {
    // n is 0-based. Keys of parameter n + 1 are dropped, higher-numbered $P keys move down by one,
    // and other keys stay. Example: $PAR 5 with n 1 removes the $P2 keys, turns $P3N into $P2N and
    // sets $PAR to 4.
    const int deleted = n + 1;
    std::vector<std::pair<QString, QString>> kept;
    kept.reserve(pairs_.size());
    for (const auto& [key, value] : pairs_) {
        const int number = GetParNum(key);
        if (number == deleted)
            continue;
        if (number > deleted) {
            // "$P", the lowered number, and the text up to a second run of digits: $P3V2X
            // becomes $P2V.
            qsizetype end = 2;
            while (end < key.size() && IsDigit(key[end]))
                ++end;
            qsizetype second = end;
            while (second < key.size() && !IsDigit(key[second]))
                ++second;
            // key.left(2) keeps the original case of "$P", so "$p4n" becomes "$p3n".
            kept.emplace_back(
                key.left(2) + QString::number(number - 1) + key.mid(end, second - end), value);
        } else {
            kept.emplace_back(key, value);
        }
    }
    // $PAR is read before the rebuild, and the new value is that number minus one.
    const int64_t previous = IntValue(QStringLiteral("$PAR"));
    deletedPars_.push_back(n);
    FillFrom(kept);
    if (n >= 0 && size_t(n) < pars.size())
        pars.erase(pars.begin() + n);
    --par_Count_after;
    SetValue(QStringLiteral("$PAR"), QString::number(previous - 1));
}

void TText::UpdateNameToIndBefore() {
    // This maps each $P<i>N value to the 0-based index i - 1. A missing name reads as empty, so
    // two parameters without names also count as duplicates and raise.
    nameToIndBefore_.clear();
    for (int i = 1; i <= par_count_before; ++i) {
        const QString name = GetValue(ParKeyName(i, "N"));
        if (nameToIndBefore_.contains(name))
            throw lumora::Error(QStringLiteral("Duplicate par name ") + name);
        nameToIndBefore_.insert(name, i - 1);
    }
}

void TText::UpdateNameToIndAfter() {
    nameToIndAfter_.clear();
    for (int i = 1; i <= par_Count_after; ++i) {
        const QString name = GetValue(ParKeyName(i, "N"));
        if (nameToIndAfter_.contains(name))
            throw lumora::Error("Duplicates not allowed");
        nameToIndAfter_.insert(name, i - 1);
    }
}

namespace {

std::vector<int32_t> NamesToInds(const QHash<QString, int32_t>& map, const QStringList& Names) {
    std::vector<int32_t> result;
    // Names not in the map are skipped, and the indices are sorted, so the order of Names is lost.
    for (const QString& name : Names) {
        const auto it = map.constFind(name);
        if (it != map.constEnd())
            result.push_back(*it);
    }
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

std::vector<int32_t> TText::NamesToIndsBefore(const QStringList& Names) const {
    return NamesToInds(nameToIndBefore_, Names);
}

std::vector<int32_t> TText::NamesToIndsAfter(const QStringList& Names) const {
    return NamesToInds(nameToIndAfter_, Names);
}

bool TText::DataDoNotNeedConversion() {
    // This is true only for integer data in list mode with byte order 1..8 and the same bit width
    // for every parameter. On success it also sets Mask and BytesPerPar from the first parameter.
    if (MixedDataType || DataType != 'I' || Mode != 'L' || pars.empty())
        return false;
    for (int i = 0; i < 8; ++i)
        if (ByteOrd[size_t(i)] != i + 1)
            return false;
    for (const TPar& p : pars)
        if (p.bits != pars.front().bits)
            return false;
    Mask = pars.front().mask;
    BytesPerPar = pars.front().bytes;
    return true;
}

} // namespace lumora::fcs
