#pragma once
// Settings file in the classic INI layout, kept the way people and the older program wrote it:
// sections and keys stay in file order, names match without regard to ASCII case, values are
// taken verbatim after the first "=" (trimmed; no quoting, no escaping, commas are plain text).
//
// Every write is stored at once (the whole file is rewritten through a temporary file in the
// same folder) and every read sees the file's current content, so two objects on one file see
// each other's writes and nothing has to be saved at exit. An object is used by one thread at
// a time.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <utility>

namespace lumora::common {

class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString& FileName() const { return fileName_; }

    QString ReadString(QStringView section, QStringView key, const QString& defaultValue) const;
    void WriteString(QStringView section, QStringView key, QStringView value);

    // Decimal, or hexadecimal with "0x" or "$"; the default when missing or not a number.
    int ReadInteger(QStringView section, QStringView key, int defaultValue) const;
    void WriteInteger(QStringView section, QStringView key, int value);

    // True when the value reads as a non-zero integer; written as "1" or "0".
    bool ReadBool(QStringView section, QStringView key, bool defaultValue) const;
    void WriteBool(QStringView section, QStringView key, bool value);

    // In the user's regional settings; the default when missing or not a number.
    double ReadFloat(QStringView section, QStringView key, double defaultValue) const;
    void WriteFloat(QStringView section, QStringView key, double value);

    bool SectionExists(QStringView section) const;
    bool ValueExists(QStringView section, QStringView key) const;

    // Key names of a section in file order.
    QStringList ReadSection(QStringView section) const;
    // Section names in file order.
    QStringList ReadSections() const;
    // "key=value" lines of a section in file order.
    QStringList ReadSectionValues(QStringView section) const;
    // Keys with their values in file order, in one pass: what ReadSection and ReadString give,
    // for a reader that takes a whole section (a repeated key reads as its first line).
    QList<std::pair<QString, QString>> ReadSectionEntries(QStringView section) const;

    void EraseSection(QStringView section);
    void DeleteKey(QStringView section, QStringView key);

    // Runs edits (writes through this object) and stores the file once at the end, so a reader
    // of the file sees it before or after all of them, never in between. Nothing is stored when
    // edits raises.
    template <class Edits> void Update(Edits&& edits) {
        const DeferredSave deferred(*this);
        edits(*this);
        deferred.Finish();
    }

private:
    class DeferredSave {
    public:
        explicit DeferredSave(IniFile& file);
        ~DeferredSave();
        void Finish() const;

    private:
        IniFile& file_;
    };

    struct Entry {
        QString key;
        QString value;
        qsizetype line;
    };
    struct Section {
        QString name;
        qsizetype headerLine; // -1 for the lines before the first header
        qsizetype lastContentLine;
        qsizetype endLine; // one past the section's last line
        QList<Entry> entries;
        QHash<QString, qsizetype> firstEntry; // upper-case key -> its first entry
    };
    struct Stamp {
        bool exists = false;
        uint64_t device = 0, inode = 0;
        int64_t size = 0, seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

    void Refresh() const;
    void Parse() const;
    void Save();
    const Section* FindSection(QStringView name) const;
    static const Entry* FindEntry(const Section& section, QStringView key);
    static Stamp StampOf(const QString& fileName);

    QString fileName_;
    mutable QStringList lines_;
    mutable QList<Section> sections_;
    mutable QHash<QString, qsizetype> firstSection_; // upper-case name -> its first section
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    bool deferring_ = false;
    bool unsaved_ = false;
};

} // namespace lumora::common
