#pragma once
// Two readers of FCS files that share no code with the writer, used to check what it writes:
//  - ReadFcsByLayout: a small reader written from the FCS 3.1 / 3.2 byte layout (header
//    offsets, TEXT pairs with doubled delimiters, float32 list-mode data in the stated order);
//  - ReadFcsWithNpm: the npm package "fcs" run by node on the file.
// Both give the TEXT as ordered pairs and the events as rows of values.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <cstring>
#include <map>
#include <vector>

namespace fcscheck {

struct FcsContent {
    QString error; // empty when the file was read
    QByteArray version;
    long long textStart = 0, textEnd = 0, dataStart = 0, dataEnd = 0;
    std::vector<std::pair<QString, QString>> text; // in file order
    std::vector<std::vector<double>> events;

    QString Value(const QString& key) const {
        for (const auto& [k, v] : text)
            if (k == key)
                return v;
        return {};
    }
};

// The header fields are 8 ASCII characters, right-justified; the TEXT starts with its delimiter,
// a doubled delimiter stands for one inside a key or value.
inline FcsContent ReadFcsByLayout(const QString& path) {
    FcsContent c;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        c.error = "cannot open";
        return c;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 58 || !bytes.startsWith("FCS")) {
        c.error = "no FCS header";
        return c;
    }
    c.version = bytes.left(10);
    bool ok = true;
    auto field = [&](int offset) {
        bool good = false;
        const long long v = bytes.mid(offset, 8).trimmed().toLongLong(&good);
        ok = ok && good;
        return v;
    };
    c.textStart = field(10);
    c.textEnd = field(18);
    c.dataStart = field(26);
    c.dataEnd = field(34);
    if (!ok || c.textStart < 58 || c.textEnd >= bytes.size() || c.textEnd <= c.textStart) {
        c.error = "bad TEXT offsets";
        return c;
    }
    const QByteArray segment = bytes.mid(c.textStart, c.textEnd - c.textStart + 1);
    const char delim = segment[0];
    std::vector<QByteArray> words;
    QByteArray word;
    for (qsizetype i = 1; i < segment.size(); ++i) {
        if (segment[i] == delim) {
            if (i + 1 < segment.size() && segment[i + 1] == delim) {
                word.append(delim);
                ++i;
            } else {
                words.push_back(word);
                word.clear();
            }
        } else {
            word.append(segment[i]);
        }
    }
    if (!word.isEmpty() || words.size() % 2 != 0) {
        c.error = "TEXT does not end with a delimiter after a value";
        return c;
    }
    for (size_t i = 0; i < words.size(); i += 2)
        c.text.emplace_back(QString::fromUtf8(words[i]), QString::fromUtf8(words[i + 1]));
    if (c.dataStart == 0 && c.dataEnd == 0) { // offsets beyond the header's 8 digits
        c.dataStart = c.Value("$BEGINDATA").trimmed().toLongLong();
        c.dataEnd = c.Value("$ENDDATA").trimmed().toLongLong();
    }
    if (c.Value("$DATATYPE") != "F" || c.Value("$MODE") != "L") {
        c.error = "not float list-mode data";
        return c;
    }
    const QString order = c.Value("$BYTEORD");
    if (order != "1,2,3,4" && order != "4,3,2,1") {
        c.error = "unknown byte order";
        return c;
    }
    const int pars = c.Value("$PAR").toInt();
    const long long tot = c.Value("$TOT").toLongLong();
    if (c.dataEnd - c.dataStart + 1 != tot * pars * 4 || c.dataEnd >= bytes.size() ||
        c.dataStart <= c.textEnd) {
        c.error = "data segment does not match $TOT and $PAR";
        return c;
    }
    const char* p = bytes.constData() + c.dataStart;
    c.events.assign(size_t(tot), std::vector<double>(size_t(pars)));
    for (auto& event : c.events) {
        for (auto& value : event) {
            unsigned char b[4];
            std::memcpy(b, p, 4);
            p += 4;
            const uint32_t u = order == "1,2,3,4" ? uint32_t(b[0]) | uint32_t(b[1]) << 8 |
                                                        uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24
                                                  : uint32_t(b[3]) | uint32_t(b[2]) << 8 |
                                                        uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
            float f;
            std::memcpy(&f, &u, 4);
            value = f;
        }
    }
    return c;
}

// Where the npm package was installed (its node_modules folder); empty when unknown.
inline QString NpmModulesDir() {
#ifdef LUMORA_NPM_FCS_DIR
    return QStringLiteral(LUMORA_NPM_FCS_DIR) + "/node_modules";
#else
    return {};
#endif
}

// Empty when node and the package are there; else what is missing.
inline QString NpmReaderMissing() {
    if (QStandardPaths::findExecutable("node").isEmpty())
        return "node is not installed";
    const QString dir = NpmModulesDir();
    if (dir.isEmpty() || !QFile::exists(dir + "/fcs/fcs.js"))
        return "the npm package fcs is not installed in " + dir +
               " (scripts/install-npm-fcs.sh installs it)";
    return {};
}

// One node run for all the files; on a failure every result carries the error.
inline std::vector<FcsContent> ReadFcsWithNpm(const QStringList& paths) {
    std::vector<FcsContent> all(size_t(paths.size()));
    const auto fail = [&all](const QString& error) {
        for (auto& c : all)
            c.error = error;
        return all;
    };
    const QString script = qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tests/fcs/npm/read_fcs.js";
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", NpmModulesDir());
    node.setProcessEnvironment(env);
    node.start(QStandardPaths::findExecutable("node"), QStringList{script} + paths);
    if (!node.waitForFinished(300000) || node.exitStatus() != QProcess::NormalExit ||
        node.exitCode() != 0)
        return fail("node failed: " + QString::fromUtf8(node.readAllStandardError()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(node.readAllStandardOutput(), &parseError);
    if (doc.isNull() || doc.array().size() != paths.size())
        return fail("no JSON from node: " + parseError.errorString());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QJsonObject root = doc.array()[i].toObject();
        FcsContent& c = all[size_t(i)];
        const QJsonObject header = root["header"].toObject();
        c.version = header["FCSVersion"].toString().toLatin1();
        c.textStart = header["beginText"].toInteger();
        c.textEnd = header["endText"].toInteger();
        c.dataStart = header["beginData"].toInteger();
        c.dataEnd = header["endData"].toInteger();
        for (const QJsonValue pair : root["text"].toArray()) {
            const QJsonArray kv = pair.toArray();
            c.text.emplace_back(kv[0].toString(), kv[1].toString());
        }
        for (const QJsonValue event : root["events"].toArray()) {
            std::vector<double> values;
            for (const QJsonValue v : event.toArray())
                values.push_back(v.toDouble());
            c.events.push_back(std::move(values));
        }
    }
    return all;
}

inline FcsContent ReadFcsWithNpm(const QString& path) {
    return ReadFcsWithNpm(QStringList{path}).front();
}

} // namespace fcscheck
