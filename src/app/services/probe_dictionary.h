#pragma once
// The ISAC probe tag dictionary file (ProbeTagDictionary.json): an object whose member
// "ProbeTagDictionary" is an array of sections; a section is an object whose first member names
// the table and holds its rows (objects). The columns are the members of the first row, in file
// order, so the file is read with a JSON reader that keeps the order of members.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace lumora::app {

struct JsonMember;

// A JSON value with object members in file order. Numbers keep the text they were written as.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    QString text; // a string's text, a number as written, "true" or "false"
    std::vector<JsonValue> items;
    // A struct of our own, not std::pair: a pair of an incomplete type does not compile with
    // every compiler and standard library.
    std::vector<JsonMember> members;

    const JsonValue* Member(QStringView name) const;
};

struct JsonMember {
    QString name;
    JsonValue value;
};

// Parses strict JSON; nothing when the text is not JSON (or nests deeper than 256 levels).
std::optional<JsonValue> ParseJson(QStringView text);

struct ProbeSection {
    QString title;
    bool hasTable = false; // false: only the title was read (its table is not an array of rows)
    QStringList columns;
    std::vector<QStringList> rows; // one text per column
};

struct ProbeTagDictionary {
    // The sections read, in file order, at most maxSections.
    std::vector<ProbeSection> sections;
    // Set when a section or row is not an object (or a section has no members): the sections
    // before it were read.
    QString error;
};

// A cell's text: a string's text, a number as written, true and false as words; empty for
// null, arrays, objects and missing members.
QString CellText(const JsonValue* value);

// Reads the dictionary text. Text that is not JSON, or without a non-empty "ProbeTagDictionary"
// array, gives no sections and no error.
ProbeTagDictionary ReadProbeTagDictionary(QStringView text, int maxSections = 3);
// Reads the file (a byte-order mark decides UTF-8 or UTF-16, else UTF-8 when valid, else
// Windows-1252); raises lumora::Error when it cannot be read.
ProbeTagDictionary LoadProbeTagDictionaryFile(const QString& fileName, int maxSections = 3);

} // namespace lumora::app
