#pragma once
// Reads a CSV file back with Python's csv module (an implementation independent of ours): the
// rows as lists of fields, decoded from Windows-1252 or the encoding given ("utf-8-sig": UTF-8
// after a byte-order mark).
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumora::support {

inline std::vector<QStringList> ReadCsvWithPython(const QString& fileName,
                                                  const QString& encoding = "cp1252") {
    const QString script =
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                       "    print(json.dumps(list(csv.reader(f))))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, fileName, encoding});
    std::vector<QStringList> rows;
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return rows;
    const QJsonArray array = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const auto& row : array) {
        QStringList fields;
        for (const auto& field : row.toArray())
            fields << field.toString();
        rows.push_back(fields);
    }
    return rows;
}

} // namespace lumora::support
