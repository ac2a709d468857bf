/*
 * Keeps an INI file as its list of text lines, re-read whenever the file's stat stamp changes,
 * plus an index that Parse builds from those lines. The index holds the sections with their
 * entries, and maps from each upper-cased name to its first section or key. Every read calls
 * Refresh first. Every write edits lines_ directly; Save then re-parses and writes the whole file,
 * or, inside a DeferredSave, only marks it unsaved until Finish.
 */
#include "common/ini_file.h"

#include "common/ansi_codepage.h"
#include "common/ascii_text.h"
#include "common/csv_fields.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/whole_file_writer.h"

#include <QFile>
#include <QSet>
#include <sys/stat.h>

namespace lumora::common {

namespace {

bool IsCommentOrBlank(QStringView trimmed) {
    return trimmed.isEmpty() || trimmed[0] == u';';
}

// A repeated name keeps the place of its first occurrence.
void AddFirst(QHash<QString, qsizetype>& index, QStringView name, qsizetype at) {
    // Names are ASCII upper-cased, so look-ups ignore case only for ASCII letters.
    const QString key = AsciiUpperCase(name);
    if (!index.contains(key))
        index.insert(key, at);
}

} // namespace

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {}

IniFile::Stamp IniFile::StampOf(const QString& fileName) {
    Stamp stamp;
    // A failed stat leaves the default stamp, with exists false.
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = uint64_t(info.st_dev);
    stamp.inode = uint64_t(info.st_ino);
    stamp.size = int64_t(info.st_size);
    stamp.seconds = int64_t(info.st_mtim.tv_sec);
    stamp.nanoseconds = int64_t(info.st_mtim.tv_nsec);
    return stamp;
}

// Re-reads the file whenever it is not the one read last time. Writes replace the file by
// renaming, so even a write of the same size within one clock tick gives a new inode. Edits
// that wait for their one save are newer than the file.
void IniFile::Refresh() const {
    // Edits held back by a DeferredSave live only in lines_, and re-reading the file would throw
    // them away.
    if (unsaved_)
        return;
    const Stamp now = StampOf(fileName_);
    if (loaded_ && now == stamp_)
        return;
    // A missing or unopenable file reads as no lines.
    lines_.clear();
    if (now.exists) {
        QFile file(fileName_);
        if (file.open(QIODevice::ReadOnly)) {
            lines_ = SplitLines(DecodeTextFile(file.readAll()));
        }
    }
    stamp_ = now;
    loaded_ = true;
    Parse();
}

void IniFile::Parse() const {
    sections_.clear();
    firstSection_.clear();
    // Lines before the first header make a section with headerLine -1. It takes index 0 in
    // sections_ but is never indexed by name, and its key=value lines do not become entries.
    Section current{QString(), -1, -1, 0, {}, {}};
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString trimmed = TrimControl(lines_[i]);
        if (trimmed.startsWith(u'[')) {
            current.endLine = i;
            if (current.headerLine >= 0)
                AddFirst(firstSection_, current.name, sections_.size());
            sections_.append(std::move(current));
            // A header without ']' takes the rest of the line as its name, so both "[Main]" and
            // "[Main" give Main.
            qsizetype close = trimmed.indexOf(u']');
            if (close < 0)
                close = trimmed.size();
            current =
                Section{TrimControl(QStringView(trimmed).mid(1, close - 1)), i, i, i + 1, {}, {}};
            continue;
        }
        if (IsCommentOrBlank(trimmed))
            continue;
        // Any other non-comment line, with or without '=', moves the point where WriteString adds
        // new keys. New keys therefore land after it, before any trailing comments or blanks.
        current.lastContentLine = i;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq < 0 || current.headerLine < 0)
            continue;
        // The line is split at the first '=', so "a=b=c" gives key a and value b=c.
        Entry entry{TrimControl(QStringView(trimmed).left(eq)),
                    TrimControl(QStringView(trimmed).mid(eq + 1)), i};
        AddFirst(current.firstEntry, entry.key, current.entries.size());
        current.entries.append(std::move(entry));
    }
    current.endLine = lines_.size();
    if (current.headerLine >= 0)
        AddFirst(firstSection_, current.name, sections_.size());
    sections_.append(std::move(current));
}

void IniFile::Save() {
    // Edits change lines_ directly and leave the line numbers in sections_ stale. Parsing first
    // keeps later look-ups right, even while saving is deferred.
    Parse();
    if (deferring_) {
        unsaved_ = true;
        return;
    }
    QByteArray bytes;
    // Lines are written as UTF-8 with a newline after each one, whatever encoding DecodeTextFile
    // found.
    for (const QString& line : std::as_const(lines_)) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    try {
        WriteWholeFile(fileName_, bytes);
    } catch (...) {
        loaded_ = false; // the file is as it was: the next read takes it again
        throw;
    }
    unsaved_ = false;
    // Taking the stamp of the written file keeps the next Refresh from re-reading it.
    stamp_ = StampOf(fileName_);
}

IniFile::DeferredSave::DeferredSave(IniFile& file) : file_(file) {
    file_.deferring_ = true;
}

// Edits that raised are dropped: the next read takes the file as it is.
IniFile::DeferredSave::~DeferredSave() {
    file_.deferring_ = false;
    if (file_.unsaved_) {
        file_.unsaved_ = false;
        file_.loaded_ = false;
    }
}

void IniFile::DeferredSave::Finish() const {
    // deferring_ is cleared first so that Save writes instead of deferring again.
    file_.deferring_ = false;
    if (file_.unsaved_) {
        // A failed save drops the edits as well (the destructor sees them still unsaved).
        file_.Save();
    }
}

const IniFile::Section* IniFile::FindSection(QStringView name) const {
    const auto found = firstSection_.constFind(AsciiUpperCase(name));
    // The pointer lies in sections_ and holds only until the next Parse, which every write runs.
    return found == firstSection_.cend() ? nullptr : &sections_[*found];
}

const IniFile::Entry* IniFile::FindEntry(const Section& section, QStringView key) {
    const auto found = section.firstEntry.constFind(AsciiUpperCase(key));
    return found == section.firstEntry.cend() ? nullptr : &section.entries[*found];
}

QString IniFile::ReadString(QStringView section, QStringView key,
                            const QString& defaultValue) const {
    Refresh();
    if (const Section* s = FindSection(section))
        if (const Entry* e = FindEntry(*s, key))
            return e->value;
    return defaultValue;
}

void IniFile::WriteString(QStringView section, QStringView key, QStringView value) {
    Refresh();
    // An existing entry keeps its own key spelling and only its value changes. A new key goes
    // after the section's last content line, and a missing section is appended at the end of the
    // file.
    const QString line = key.toString() + u'=' + value.toString();
    if (const Section* s = FindSection(section)) {
        if (const Entry* e = FindEntry(*s, key))
            lines_[e->line] = e->key + u'=' + value.toString();
        else
            lines_.insert(s->lastContentLine + 1, line);
    } else {
        lines_.append(u'[' + section.toString() + u']');
        lines_.append(line);
    }
    Save();
}

int IniFile::ReadInteger(QStringView section, QStringView key, int defaultValue) const {
    return StrToIntDef(ReadString(section, key, QString()), defaultValue);
}

void IniFile::WriteInteger(QStringView section, QStringView key, int value) {
    WriteString(section, key, QString::number(value));
}

bool IniFile::ReadBool(QStringView section, QStringView key, bool defaultValue) const {
    // Any value that reads as a nonzero integer is true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteBool(QStringView section, QStringView key, bool value) {
    WriteString(section, key, value ? u"1" : u"0");
}

double IniFile::ReadFloat(QStringView section, QStringView key, double defaultValue) const {
    double value = 0;
    const QString text = ReadString(section, key, QString());
    // Empty text gives the default without any attempt to parse it.
    return !text.isEmpty() && TryStrToFloat(text, value) ? value : defaultValue;
}

void IniFile::WriteFloat(QStringView section, QStringView key, double value) {
    WriteString(section, key, FloatToStr(value));
}

bool IniFile::SectionExists(QStringView section) const {
    Refresh();
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(QStringView section, QStringView key) const {
    Refresh();
    const Section* s = FindSection(section);
    return s && FindEntry(*s, key);
}

// The lines of a section (or the sections of the file) to read: a repeated name reads as its
// first line, found with one look-up each instead of a search of the list before it.
namespace {
class FirstOccurrence {
public:
    // The set grows only when the upper-cased name is new, so only the first spelling of a name is
    // reported.
    bool IsFirst(QStringView name) {
        const qsizetype before = seen_.size();
        seen_.insert(AsciiUpperCase(name));
        return seen_.size() != before;
    }

private:
    QSet<QString> seen_;
};
} // namespace

QStringList IniFile::ReadSection(QStringView section) const {
    Refresh();
    QStringList keys;
    // Only the first section of that name is listed, and each key keeps the spelling of its first
    // occurrence.
    if (const Section* s = FindSection(section)) {
        FirstOccurrence first;
        for (const Entry& entry : s->entries)
            if (first.IsFirst(entry.key))
                keys.append(entry.key);
    }
    return keys;
}

QStringList IniFile::ReadSections() const {
    Refresh();
    QStringList names;
    FirstOccurrence first;
    for (const Section& section : std::as_const(sections_))
        if (section.headerLine >= 0 && first.IsFirst(section.name))
            names.append(section.name);
    return names;
}

QStringList IniFile::ReadSectionValues(QStringView section) const {
    QStringList result;
    // The pairs come back trimmed, so the rebuilt text loses any spacing around '='.
    for (const auto& [key, value] : ReadSectionEntries(section))
        result.append(key + u'=' + value);
    return result;
}

QList<std::pair<QString, QString>> IniFile::ReadSectionEntries(QStringView section) const {
    Refresh();
    QList<std::pair<QString, QString>> result;
    if (const Section* s = FindSection(section)) {
        FirstOccurrence first;
        for (const Entry& entry : s->entries)
            if (first.IsFirst(entry.key))
                result.append({entry.key, entry.value});
    }
    return result;
}

void IniFile::EraseSection(QStringView section) {
    Refresh();
    bool changed = false;
    // Every header of that name goes, so the section is gone for good.
    for (qsizetype i = sections_.size() - 1; i >= 0; --i) {
        const Section& s = sections_[i];
        if (s.headerLine >= 0 && AsciiSameText(s.name, section)) {
            // Each removal spans the header up to the line before the next header, comments
            // included. Because the loop runs backwards, a removal never shifts the line numbers
            // of earlier sections still to be removed.
            lines_.remove(s.headerLine, s.endLine - s.headerLine);
            changed = true;
        }
    }
    if (changed)
        Save();
}

void IniFile::DeleteKey(QStringView section, QStringView key) {
    Refresh();
    // Only the first section of that name is searched, so the same key in a later section of that
    // name stays.
    const Section* s = FindSection(section);
    if (!s)
        return;
    bool changed = false;
    // The loop runs backwards for the same reason, so every repeat of the key in that section is
    // removed.
    for (qsizetype i = s->entries.size() - 1; i >= 0; --i)
        if (AsciiSameText(s->entries[i].key, key)) {
            lines_.removeAt(s->entries[i].line);
            changed = true;
        }
    if (changed)
        Save();
}

} // namespace lumora::common
