#include "spectra/dyes/dye_library.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/error_log.h"
#include "common/matrix_algebra.h"
#include "common/program_folders.h"
#include "common/stable_sort.h"
#include "common/stream_tools.h"
#include "common/text_helpers.h"
#include "common/whole_file_writer.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <string>

namespace lumora::spectra {

using namespace lumora::common;

namespace {

constexpr int32_t kListVersion = 1;
// The smallest dye block: version and two point counts.
constexpr qint64 kMinDyeBlockBytes = 12;

std::unique_ptr<TLumoraList> gReferenceLibrary;
int gReferenceInitCount = 0;

// The file the reference library was loaded from, as it was then.
struct FileStamp {
    QString name;
    qint64 size = -1;
    QDateTime modified;
    QDateTime changed; // a file put in place by a rename has a new one

    static FileStamp Of(const QString& fname) {
        const QFileInfo info(fname);
        return FileStamp{fname, info.size(), info.lastModified(),
                         info.fileTime(QFileDevice::FileMetadataChangeTime)};
    }
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> gReferenceSource;

// The default library file as read on a helper thread: its dyes, or why they could not be read.
struct ReadReference {
    std::unique_ptr<TLumoraList> list;
    FileStamp stamp;
    QString failure;
};
// Start-up reads the default library file while the windows are being built; the reference
// library takes the result on its first use.
std::future<ReadReference> gReferenceRead;

ReadReference ReadReferenceFile(const QString& db) {
    ReadReference read;
    // Taken before reading: a change while the file is read shows as a different stamp.
    read.stamp = FileStamp::Of(db);
    try {
        auto loaded = std::make_unique<TLumoraList>();
        loaded->LoadFromFile(db);
        read.list = std::move(loaded);
    } catch (const std::exception& e) {
        read.failure = QString::fromUtf8(e.what());
    }
    return read;
}

// Waits for the read that start-up began, if any, and puts its library in place.
void TakeInReferenceRead() {
    if (!gReferenceRead.valid())
        return;
    ReadReference read = gReferenceRead.get();
    if (read.list) {
        gReferenceLibrary = std::move(read.list);
        gReferenceSource = read.stamp;
    } else {
        // A damaged default library must not stop the program: the reference stays empty and
        // does not hold the damaged file's name.
        ErrorMessage(QStringLiteral("Reference library %1: %2").arg(read.stamp.name, read.failure));
    }
}

QString FileNameOf(QIODevice& st) {
    if (auto* file = qobject_cast<QFileDevice*>(&st))
        return file->fileName();
    return QString();
}

} // namespace

TLumoraList::~TLumoraList() {
    Clear();
}

TLumoraList::TLumoraList(TLumoraList&& other) noexcept
    : DBFile(std::move(other.DBFile)), owns_(other.owns_), items_(std::move(other.items_)),
      adopted_(std::move(other.adopted_)) {
    other.items_.clear();
}

TLumoraList& TLumoraList::operator=(TLumoraList&& other) noexcept {
    if (this != &other) {
        Clear();
        DBFile = std::move(other.DBFile);
        owns_ = other.owns_;
        items_ = std::move(other.items_);
        adopted_ = std::move(other.adopted_);
        other.items_.clear();
    }
    return *this;
}

int TLumoraList::Add(std::unique_ptr<TQZSpectrum> dye) {
    items_.push_back(dye.get());
    if (owns_)
        dye.release();
    else
        adopted_.push_back(std::move(dye));
    return Count() - 1;
}

int TLumoraList::AddRef(TQZSpectrum* dye) {
    items_.push_back(dye);
    return Count() - 1;
}

void TLumoraList::Insert(int index, std::unique_ptr<TQZSpectrum> dye) {
    if (index < 0 || index > Count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    items_.insert(items_.begin() + index, dye.get());
    if (owns_)
        dye.release();
    else
        adopted_.push_back(std::move(dye));
}

void TLumoraList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    TQZSpectrum* dye = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    if (owns_)
        delete dye;
}

void TLumoraList::Clear() {
    if (owns_)
        for (TQZSpectrum* dye : items_)
            delete dye;
    items_.clear();
}

std::unique_ptr<TQZSpectrum> TLumoraList::Extract(int index) {
    if (index < 0 || index >= Count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    TQZSpectrum* dye = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    return owns_ ? std::unique_ptr<TQZSpectrum>(dye) : nullptr;
}

int TLumoraList::IndexOfObject(const TQZSpectrum* dye) const {
    const auto it = std::find(items_.begin(), items_.end(), dye);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TLumoraList::Assign(const TLumoraList* source) {
    if (source == nullptr)
        throw Error("Source is nil");
    if (source == this)
        return;
    Clear();
    DBFile = source->DBFile;
    for (const TQZSpectrum* dye : source->items_) {
        auto copy = std::make_unique<TQZSpectrum>();
        copy->Assign(dye);
        Add(std::move(copy));
    }
}

int TLumoraList::AddOrSet(std::span<const TPointF> abs, std::span<const TPointF> ems,
                          const QString& dyeName) {
    const int i = IndexOf(dyeName);
    if (i == -1)
        return Add(std::make_unique<TQZSpectrum>(abs, ems, dyeName));
    items_[size_t(i)]->AssignSpectrum(abs, ems);
    return i;
}

void TLumoraList::Replace(const QString& str, const QString& withStr) {
    for (TQZSpectrum* dye : items_)
        dye->Replace(str, withStr);
}

int TLumoraList::IndexOf(const QString& dye) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Contains(dye))
            return int(i);
    return -1;
}

TQZSpectrum* TLumoraList::GetSpectrum(const QString& dyeName) const {
    const int i = IndexOf(dyeName);
    return i < 0 ? nullptr : items_[size_t(i)];
}

double TLumoraList::ExcitationLevel(const QString& dye, double wl) const {
    const TQZSpectrum* spectrum = GetSpectrum(dye);
    return spectrum == nullptr ? -1.0 : double(spectrum->ex.Value(float(wl)));
}

QStringList TLumoraList::Find(const QString& str, int maxCount) const {
    QStringList result;
    for (const TQZSpectrum* dye : items_) {
        const QString s = dye->Match(str);
        if (!s.isEmpty()) {
            result.append(s);
            if (maxCount > 0 && result.size() >= maxCount)
                break;
        }
    }
    return result;
}

void TLumoraList::Check(std::span<const int> inds) {
    for (int i : inds)
        items_.at(size_t(i))->Checked = true;
}

void TLumoraList::Check(const QStringList& arr) {
    for (const QString& name : arr) {
        const int i = IndexOf(name);
        if (i >= 0)
            items_[size_t(i)]->Checked = true;
    }
}

void TLumoraList::CheckAll(bool ch) {
    for (TQZSpectrum* dye : items_)
        dye->Checked = ch;
}

std::vector<int> TLumoraList::CheckedInds() const {
    std::vector<int> result;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Checked)
            result.push_back(int(i));
    return result;
}

std::vector<TQZSpectrum*> TLumoraList::CheckedToArray() const {
    std::vector<TQZSpectrum*> result;
    for (TQZSpectrum* dye : items_)
        if (dye->Checked)
            result.push_back(dye);
    return result;
}

QStringList TLumoraList::CheckedDyesArray() const {
    QStringList result;
    for (const TQZSpectrum* dye : items_)
        if (dye->Checked)
            result.append(dye->Dye());
    return result;
}

std::vector<TAlphaColor> TLumoraList::CheckedColors() const {
    std::vector<TAlphaColor> result;
    for (const TQZSpectrum* dye : items_)
        if (dye->Checked)
            result.push_back(dye->Color());
    return result;
}

std::vector<TQZSpectrum*> TLumoraList::ToArray(std::span<const int> inds) const {
    std::vector<TQZSpectrum*> result;
    result.reserve(inds.size());
    for (int i : inds)
        result.push_back(items_.at(size_t(i)));
    return result;
}

QStringList TLumoraList::DyesAsArray() const {
    QStringList result;
    result.reserve(Count());
    for (const TQZSpectrum* dye : items_)
        result.append(dye->Dye());
    return result;
}

float TLumoraList::MaxWLex() const {
    float result = 0.0f;
    for (const TQZSpectrum* dye : items_)
        result = std::max(result, dye->MaxWLex());
    return result;
}

float TLumoraList::MaxWLem() const {
    float result = 0.0f;
    for (const TQZSpectrum* dye : items_)
        result = std::max(result, dye->MaxWLem());
    return result;
}

float TLumoraList::MinWLex() const {
    float result = kNoMinWL;
    for (const TQZSpectrum* dye : items_)
        result = std::min(result, dye->MinWLex());
    return result;
}

float TLumoraList::MinWLem() const {
    float result = kNoMinWL;
    for (const TQZSpectrum* dye : items_)
        result = std::min(result, dye->MinWLem());
    return result;
}

float TLumoraList::MaxWL() const {
    return std::max(MaxWLex(), MaxWLem());
}

float TLumoraList::MinWL() const {
    return std::min(MinWLex(), MinWLem());
}

void TLumoraList::SetExValue(float wl) {
    for (TQZSpectrum* dye : items_)
        dye->ExValue = dye->ex.Value(wl);
}

std::vector<std::vector<float>> TLumoraList::TotalSpectrum(bool excitation) const {
    if (items_.empty())
        return {};
    // Only wavelengths where a spectrum can be drawn: a stray point far outside (a wrong unit,
    // a damaged file) would otherwise make the 1 nm sampling run for millions of steps.
    const float from = std::max(excitation ? MinWLex() : MinWLem(), kSummedSpectrumMinWL);
    const float to = std::min(excitation ? MaxWLex() : MaxWLem(), kSummedSpectrumMaxWL);
    auto curve = [excitation](const TQZSpectrum* dye) -> const TQZPointList& {
        return excitation ? dye->ex : dye->em;
    };
    std::vector<std::vector<float>> rows(2);
    // The wavelengths as a curve's Spectrum(from, to, 1) walks them.
    std::vector<float>& wavelengths = rows[0];
    if (from < to && double(to) - double(from) < 1e8)
        wavelengths.reserve(size_t(double(to) - double(from)) + 2);
    for (float w = from; w < to; w = float(w + 1.0f)) {
        wavelengths.push_back(w);
        if (float(w + 1.0f) == w) // a step too small to move w would never end
            break;
    }
    // A curve is 0 before its first and after its last point, and adding 0 changes no sum: each
    // dye is looked up only between them, so one dye reaching far out (a damaged wavelength) does
    // not make every other dye walk that whole range. The sums equal the dye-by-dye Spectrum sums.
    std::vector<float>& total = rows[1];
    total.assign(wavelengths.size(), 0.0f);
    for (const TQZSpectrum* dye : items_) {
        const TQZPointList& c = curve(dye);
        if (c.IsEmpty())
            continue;
        auto first = wavelengths.cbegin();
        auto last = wavelengths.cend();
        const float lo = c[0].X;
        const float hi = c[c.Count() - 1].X;
        if (!std::isnan(lo) && !std::isnan(hi)) {
            first = std::lower_bound(wavelengths.cbegin(), wavelengths.cend(), lo);
            last = std::upper_bound(first, wavelengths.cend(), hi);
        }
        for (auto it = first; it < last; ++it)
            total[size_t(it - wavelengths.cbegin())] += c.Value(*it);
    }
    return rows;
}

std::vector<std::vector<float>> TLumoraList::TotalSpectrumEx() const {
    return TotalSpectrum(true);
}

std::vector<std::vector<float>> TLumoraList::TotalSpectrumEm() const {
    return TotalSpectrum(false);
}

namespace {

// Each dye's place in name order (AsciiCompareText): equal ranks for names that compare equal, a
// lower rank for a name that compares lower. Comparing ranks then gives the same answer as
// comparing the names, at the cost of one sort of the names instead of a string comparison at
// every tie of a sort key.
std::vector<int> NameRanks(const std::vector<TQZSpectrum*>& items) {
    const size_t n = items.size();
    // Upper-cased ASCII letters compared as UTF-16 units, shorter first on a common start: the
    // order of AsciiCompareText.
    std::vector<std::u16string> folded(n);
    for (size_t i = 0; i < n; ++i) {
        const QString name = items[i]->Dye();
        std::u16string& f = folded[i];
        f.resize(size_t(name.size()));
        for (qsizetype k = 0; k < name.size(); ++k)
            f[size_t(k)] = AsciiUpper(name[k]).unicode();
    }
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&](int l, int r) { return folded[size_t(l)] < folded[size_t(r)]; });
    std::vector<int> ranks(n);
    int rank = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k > 0 && folded[size_t(order[k])] != folded[size_t(order[k - 1])])
            ++rank;
        ranks[size_t(order[k])] = rank;
    }
    return ranks;
}

} // namespace

template <typename Key> void TLumoraList::SortByKey(Key key, bool ascending) {
    struct Entry {
        float key;
        int nameRank;
        TQZSpectrum* dye;
    };
    const std::vector<int> ranks = NameRanks(items_);
    std::vector<Entry> entries;
    entries.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i)
        entries.push_back(Entry{key(*items_[i]), ranks[i], items_[i]});
    StableMergeSort(entries, [ascending](const Entry& l, const Entry& r) {
        const int byKey = ascending ? CompareSingle(r.key, l.key) : CompareSingle(l.key, r.key);
        return byKey != 0 ? byKey : (l.nameRank > r.nameRank) - (l.nameRank < r.nameRank);
    });
    for (size_t i = 0; i < entries.size(); ++i)
        items_[i] = entries[i].dye;
}

void TLumoraList::SortByDye(bool ascending) {
    struct Entry {
        QString name;
        TQZSpectrum* dye;
    };
    std::vector<Entry> entries;
    entries.reserve(items_.size());
    for (TQZSpectrum* dye : items_)
        entries.push_back(Entry{dye->Dye(), dye});
    StableMergeSort(entries, [ascending](const Entry& l, const Entry& r) {
        return ascending ? AsciiCompareText(r.name, l.name) : AsciiCompareText(l.name, r.name);
    });
    for (size_t i = 0; i < entries.size(); ++i)
        items_[i] = entries[i].dye;
}

void TLumoraList::SortByExWl(float, bool ascending) {
    SortByKey([](TQZSpectrum& d) { return d.ExValue; }, ascending);
}
void TLumoraList::SortByExPeakWl(bool ascending) {
    SortByKey([](TQZSpectrum& d) { return d.ex.MaxPeakWL(); }, ascending);
}
void TLumoraList::SortByEmPeakWl(bool ascending) {
    SortByKey([](TQZSpectrum& d) { return d.em.MaxPeakWL(); }, ascending);
}
void TLumoraList::SortByExMinWl(bool ascending) {
    SortByKey([](TQZSpectrum& d) { return d.ex.MinWL(); }, ascending);
}
void TLumoraList::SortByEmMinWl(bool ascending) {
    SortByKey([](TQZSpectrum& d) { return d.em.MinWL(); }, ascending);
}

void TLumoraList::SaveToStream(QIODevice& st) {
    if (!WriteInPieces(st))
        throw Error("Stream write error");
    const QString name = FileNameOf(st);
    if (!name.isEmpty())
        DBFile = name;
}

bool TLumoraList::WriteInPieces(QIODevice& device) const {
    // Built in memory a piece at a time and written per piece: the many small fields cost no
    // device calls, and the one buffer stays small enough to stay in the cache.
    constexpr qsizetype kPiece = 256 * 1024;
    QByteArray bytes;
    bytes.reserve(2 * kPiece);
    ByteWriter writer(bytes);
    writer.WriteInt32(kListVersion);
    writer.WriteInt32(int32_t(items_.size()));
    for (const TQZSpectrum* dye : items_) {
        dye->SaveToBytes(writer);
        if (bytes.size() >= kPiece) {
            if (device.write(bytes) != bytes.size())
                return false;
            bytes.resize(0); // keeps its room
        }
    }
    return device.write(bytes) == bytes.size();
}

// The list takes the new name only when the file is written: a failed save leaves the next
// save going to the file the list came from.
void TLumoraList::SaveToFile(const QString& fname) {
    common::WholeFileWriter file(fname);
    file.Open();
    WriteInPieces(file.Device()); // a refused write shows in Commit, with its reason
    file.Commit();
    DBFile = fname;
}

void TLumoraList::Save() {
    SaveToFile(DBFile);
}

void TLumoraList::LoadFromStream(QIODevice& st) {
    Clear();
    const QString name = FileNameOf(st);
    if (!name.isEmpty())
        DBFile = name;
    TPointBlock block(PeekRest(st));
    ByteReader reader(block.Bytes());
    const MoveOnAfterReading moveOn(st, reader);
    LoadFromBlock(block, reader);
}

void TLumoraList::LoadFromBlock(TPointBlock& block, ByteReader& reader) {
    reader.ReadInt32(); // the list version: one format so far
    const int32_t count = reader.ReadInt32();
    if (count <= 0)
        return;
    // Every block takes some bytes, so a damaged count cannot make us reserve beyond the file.
    items_.reserve(size_t(std::min<qint64>(count, reader.BytesLeft() / kMinDyeBlockBytes + 1)));
    for (int32_t i = 0; i < count; ++i) {
        auto dye = std::make_unique<TQZSpectrum>();
        dye->LoadFromBytes(reader, &block);
        Add(std::move(dye));
    }
}

void TLumoraList::LoadFromFile(const QString& fname) {
    QFile file(fname);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(fname, file.errorString()));
    // One read of the whole file into a buffer of its size, which the curves then show their
    // points from: the many small fields cost no calls, and no buffer grows.
    QByteArray bytes = ReadAllBytes(file);
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(fname, file.errorString()));
    file.close();
    Clear();
    DBFile = fname;
    TPointBlock block(std::move(bytes));
    ByteReader reader(block.Bytes());
    LoadFromBlock(block, reader);
    // A library file ends with its last dye: bytes left over mean a damaged count (one of 0 reads
    // as an empty library) or a file of something else.
    if (reader.BytesLeft() != 0)
        throw Error(kStreamReadError);
}

QString TLumoraList::DBFileName() const {
    return QFileInfo(DBFile).completeBaseName();
}

TLumoraList* ReferenceLibrary() {
    TakeInReferenceRead();
    return gReferenceLibrary.get();
}

void ReplaceReferenceLibrary(std::unique_ptr<TLumoraList> library) {
    TakeInReferenceRead();
    gReferenceLibrary = std::move(library);
    gReferenceSource.reset();
}

void InitReferenceLibrary() {
    if (gReferenceInitCount++ > 0)
        return;
    gReferenceLibrary = std::make_unique<TLumoraList>();
    const QString db = Folders().DB;
    if (db.isEmpty() || !QFileInfo(db).isFile())
        return;
    // The read overlaps the rest of start-up; nothing else touches the file's list until the
    // reference library is first asked for.
    gReferenceRead = std::async(std::launch::async, ReadReferenceFile, db);
}

void DoneReferenceLibrary() {
    if (gReferenceInitCount == 0 || --gReferenceInitCount > 0)
        return;
    TakeInReferenceRead();
    gReferenceLibrary.reset();
    gReferenceSource.reset();
}

std::unique_ptr<TLumoraList> CopyOfReferenceLibrary(const QString& fname) {
    TakeInReferenceRead();
    if (!gReferenceLibrary || !gReferenceSource || fname.isEmpty() ||
        !(FileStamp::Of(fname) == *gReferenceSource))
        return nullptr;
    auto copy = std::make_unique<TLumoraList>();
    copy->Assign(gReferenceLibrary.get());
    return copy;
}

} // namespace lumora::spectra
