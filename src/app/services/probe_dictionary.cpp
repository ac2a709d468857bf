/*
 * Parses strict JSON into JsonValue trees that keep object members in file order, and turns the
 * probe tag dictionary document into sections of titled grids. JsonParser walks a borrowed text
 * view with one cursor: Document skips a leading byte-order mark, reads one value and fails unless
 * only whitespace follows, while Value dispatches on the first character and recurses into Array
 * and Object with a depth count. ReadProbeTagDictionary then takes the document's
 * "ProbeTagDictionary" array and reads sections in order until maxSections or the first bad one.
 * Each row's cells are built with CellText under the column names of the first row.
 */
#include "app/services/probe_dictionary.h"

#include "common/ansi_codepage.h"

namespace lumora::app {

namespace {

// Bounds the recursion of Value, Array and Object: a value at depth 257 (the top value being depth
// 0) makes the whole parse fail.
constexpr int kMaxDepth = 256;

class JsonParser {
public:
    // Holds a view, not a copy, so the text must outlive the parser; ParseJson uses it within one
    // call.
    explicit JsonParser(QStringView text) : s_(text) {}

    std::optional<JsonValue> Document() {
        // A U+FEFF byte-order mark character is skipped only at the very start of the text.
        if (pos_ < s_.size() && s_[pos_] == QChar(0xFEFF))
            ++pos_;
        JsonValue v;
        if (!Value(v, 0))
            return std::nullopt;
        SkipSpace();
        // Anything but whitespace after the value rejects the whole text, e.g. "{} x", or "01",
        // which is read as 0 followed by a stray 1.
        if (pos_ != s_.size())
            return std::nullopt;
        return v;
    }

private:
    // Only the four JSON whitespace characters are skipped; other spaces are errors wherever a
    // value or separator is expected.
    void SkipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == u' ' || s_[pos_] == u'\t' || s_[pos_] == u'\n' || s_[pos_] == u'\r'))
            ++pos_;
    }
    bool Literal(QStringView word) {
        // A plain prefix match, so "nullx" matches null; the stray character is then refused by
        // the caller's separator or end check.
        if (s_.mid(pos_).startsWith(word)) {
            pos_ += word.size();
            return true;
        }
        return false;
    }
    // Fills v in place; on failure v may be half filled, but every caller then discards the whole
    // parse.
    bool Value(JsonValue& v, int depth) {
        if (depth > kMaxDepth)
            return false;
        SkipSpace();
        if (pos_ >= s_.size())
            return false;
        const QChar c = s_[pos_];
        if (c == u'{')
            return Object(v, depth);
        if (c == u'[')
            return Array(v, depth);
        if (c == u'"') {
            v.kind = JsonValue::Kind::String;
            return String(v.text);
        }
        if (Literal(u"true")) {
            v.kind = JsonValue::Kind::Bool;
            v.text = QStringLiteral("true");
            return true;
        }
        if (Literal(u"false")) {
            v.kind = JsonValue::Kind::Bool;
            v.text = QStringLiteral("false");
            return true;
        }
        if (Literal(u"null")) {
            v.kind = JsonValue::Kind::Null;
            return true;
        }
        // Anything that does not start a structure, string or literal is tried as a number, which
        // fails at once for any other character.
        return Number(v);
    }
    bool Digits() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && s_[pos_] >= u'0' && s_[pos_] <= u'9')
            ++pos_;
        return pos_ > start;
    }
    // Follows the JSON number grammar (optional minus, 0 or digits without a leading zero,
    // optional fraction, optional exponent): "-0.5e+3" is kept verbatim, while "1." and ".5" fail.
    // The text is never converted, so no precision is lost.
    bool Number(JsonValue& v) {
        const qsizetype start = pos_;
        if (pos_ < s_.size() && s_[pos_] == u'-')
            ++pos_;
        if (pos_ < s_.size() && s_[pos_] == u'0')
            ++pos_;
        else if (!Digits())
            return false;
        if (pos_ < s_.size() && s_[pos_] == u'.') {
            ++pos_;
            if (!Digits())
                return false;
        }
        if (pos_ < s_.size() && (s_[pos_] == u'e' || s_[pos_] == u'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == u'+' || s_[pos_] == u'-'))
                ++pos_;
            if (!Digits())
                return false;
        }
        v.kind = JsonValue::Kind::Number;
        v.text = s_.mid(start, pos_ - start).toString();
        return true;
    }
    // Reads exactly four hex digits of either case into one UTF-16 unit, e.g. "004A" gives 0x004A;
    // fails when fewer than four characters remain or one is not hex.
    bool Hex4(char16_t& out) {
        if (pos_ + 4 > s_.size())
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = s_[pos_++].unicode();
            out <<= 4;
            if (c >= u'0' && c <= u'9')
                out |= c - u'0';
            else if (c >= u'a' && c <= u'f')
                out |= c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                out |= c - u'A' + 10;
            else
                return false;
        }
        return true;
    }
    // Called with pos_ on the opening quote, it leaves pos_ just past the closing one. Raw
    // characters below 0x20 are refused, as JSON requires them escaped.
    bool String(QString& out) {
        ++pos_; // opening quote
        out.clear();
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_++];
            if (c == u'"')
                return true;
            if (c.unicode() < 0x20)
                return false;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size())
                return false;
            const QChar e = s_[pos_++];
            switch (e.unicode()) {
            case u'"':
                out += u'"';
                break;
            case u'\\':
                out += u'\\';
                break;
            case u'/':
                out += u'/';
                break;
            case u'b':
                out += u'\b';
                break;
            case u'f':
                out += u'\f';
                break;
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            case u'u': {
                char16_t unit = 0;
                if (!Hex4(unit))
                    return false;
                out += QChar(unit);
                break;
            }
            default:
                return false;
            }
        }
        // The text ended before a closing quote.
        return false;
    }
    // The empty array is handled first because the loop expects a value before every comma or
    // bracket; a trailing comma as in "[1,]" fails since Value finds no value at "]".
    bool Array(JsonValue& v, int depth) {
        ++pos_;
        v.kind = JsonValue::Kind::Array;
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == u']') {
            ++pos_;
            return true;
        }
        while (true) {
            JsonValue item;
            if (!Value(item, depth + 1))
                return false;
            v.items.push_back(std::move(item));
            SkipSpace();
            if (pos_ >= s_.size())
                return false;
            const QChar c = s_[pos_++];
            if (c == u']')
                return true;
            if (c != u',')
                return false;
        }
    }
    bool Object(JsonValue& v, int depth) {
        ++pos_;
        v.kind = JsonValue::Kind::Object;
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == u'}') {
            ++pos_;
            return true;
        }
        // Each member needs a quoted name, a colon and a value; members with duplicate names are
        // all kept.
        while (true) {
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != u'"')
                return false;
            QString name;
            if (!String(name))
                return false;
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != u':')
                return false;
            ++pos_;
            JsonValue member;
            if (!Value(member, depth + 1))
                return false;
            v.members.push_back({std::move(name), std::move(member)});
            SkipSpace();
            if (pos_ >= s_.size())
                return false;
            const QChar c = s_[pos_++];
            if (c == u'}')
                return true;
            if (c != u',')
                return false;
        }
    }

    QStringView s_;
    qsizetype pos_ = 0;
};

} // namespace

// Linear search in file order: with duplicate names the first one wins, and nullptr means the
// member is absent.
const JsonValue* JsonValue::Member(QStringView name) const {
    for (const auto& [key, value] : members)
        if (key == name)
            return &value;
    return nullptr;
}

std::optional<JsonValue> ParseJson(QStringView text) {
    return JsonParser(text).Document();
}

// Bools already hold "true" or "false" as text from parsing, so one return serves all three scalar
// kinds.
QString CellText(const JsonValue* value) {
    if (!value)
        return QString();
    switch (value->kind) {
    case JsonValue::Kind::String:
    case JsonValue::Kind::Number:
    case JsonValue::Kind::Bool:
        return value->text;
    default:
        return QString();
    }
}

ProbeTagDictionary ReadProbeTagDictionary(QStringView text, int maxSections) {
    ProbeTagDictionary result;
    const std::optional<JsonValue> doc = ParseJson(text);
    if (!doc || doc->kind != JsonValue::Kind::Object)
        return result;
    const JsonValue* list = doc->Member(u"ProbeTagDictionary");
    if (!list || list->kind != JsonValue::Kind::Array || list->items.empty())
        return result;
    const QString typecast = QStringLiteral("Invalid class typecast");
    for (const JsonValue& section : list->items) {
        // maxSections counts sections pushed, title-only ones included; with maxSections 0 or less
        // nothing is read.
        if (int(result.sections.size()) >= maxSections)
            break;
        if (section.kind != JsonValue::Kind::Object) {
            result.error = typecast;
            break;
        }
        // A section object without members has no title to show, so reading stops with this error.
        if (section.members.empty()) {
            result.error = QStringLiteral("List index out of bounds (0)");
            break;
        }
        ProbeSection read;
        // Only the first member counts: its name is the title and its value the table, and later
        // members of the section are ignored.
        read.title = section.members.front().name;
        const JsonValue& table = section.members.front().value;
        // A non-array or empty table keeps the section as a title only (hasTable false) and ends
        // reading without an error, so later sections are not read even when valid.
        if (table.kind != JsonValue::Kind::Array || table.items.empty()) {
            result.sections.push_back(std::move(read)); // the title shows, the grid stays
            break;
        }
        // Every row is checked before the section counts, so a bad row leaves its grid as it
        // was instead of half filled.
        bool rowsAreObjects = true;
        for (const JsonValue& row : table.items)
            rowsAreObjects = rowsAreObjects && row.kind == JsonValue::Kind::Object;
        if (!rowsAreObjects) {
            result.sections.push_back(std::move(read));
            result.error = typecast;
            break;
        }
        // Columns come from the first row only: rows {a,b} then {b,c} give columns a and b, the
        // second row's cells being "" and its b value, with c dropped.
        for (const auto& member : table.items.front().members)
            read.columns << member.name;
        read.rows.reserve(table.items.size());
        for (const JsonValue& row : table.items) {
            QStringList cells;
            cells.reserve(read.columns.size());
            for (const QString& column : read.columns)
                cells << CellText(row.Member(column));
            read.rows.push_back(std::move(cells));
        }
        read.hasTable = true;
        result.sections.push_back(std::move(read));
    }
    return result;
}

ProbeTagDictionary LoadProbeTagDictionaryFile(const QString& fileName, int maxSections) {
    // Any exception from reading the file passes to the caller; faults in the content only leave
    // sections out or set error.
    return ReadProbeTagDictionary(common::ReadTextFile(fileName), maxSections);
}

} // namespace lumora::app
