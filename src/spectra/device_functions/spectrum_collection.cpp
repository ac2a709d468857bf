/*
 * Stores assays and their measured spectra in one SQLite file and reads them back as records. An
 * assay row owns its parameter names, kept in insertion order, and the spectra whose
 * master_assay_id names it; assay_spectra links an assay to each spectrum it lists, including
 * spectra owned by other assays. Readers build a record from its row plus further queries for
 * names, links and data blob, then filter by requested parameter names in memory. Multi-table
 * writers run in one transaction and hand results back only after commit. One process-wide
 * instance is opened, fetched and freed through the functions at the end.
 */
#include "spectra/device_functions/spectrum_collection.h"

#include "common/error.h"
#include "common/text_helpers.h"
#include "spectra/device_functions/sqlite_query.h"

#include <set>

namespace lumora::spectra {

namespace {

// The schema, in creation order; each text exactly as every copy of the database has it.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS assays (  id INTEGER PRIMARY KEY AUTOINCREMENT,  assay_datetime "
    "REAL NOT NULL,  description TEXT,  device TEXT,  sn TEXT,  lasers TEXT)",
    "CREATE TABLE IF NOT EXISTS assay_pars (  assay_id INTEGER NOT NULL,  par_name TEXT NOT NULL,  "
    "PRIMARY KEY (assay_id, par_name),  FOREIGN KEY (assay_id) REFERENCES assays(id) ON DELETE "
    "CASCADE)",
    "CREATE TABLE IF NOT EXISTS spectra (  id INTEGER PRIMARY KEY AUTOINCREMENT,  master_assay_id "
    "INTEGER NOT NULL,  spectrum_datetime REAL NOT NULL,  vendor TEXT,  carrier TEXT,  analyte "
    "TEXT,  dye TEXT,  data_blob BLOB NOT NULL,  FOREIGN KEY (master_assay_id) REFERENCES "
    "assays(id) ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS assay_spectra (  assay_id INTEGER NOT NULL,  spectrum_id INTEGER "
    "NOT NULL,  PRIMARY KEY (assay_id, spectrum_id),  FOREIGN KEY (assay_id) REFERENCES "
    "assays(id) ON DELETE CASCADE,  FOREIGN KEY (spectrum_id) REFERENCES spectra(id) ON DELETE "
    "CASCADE)",
    "CREATE INDEX IF NOT EXISTS idx_assays_device ON assays(device)",
    "CREATE INDEX IF NOT EXISTS idx_assays_description ON assays(description)",
    "CREATE INDEX IF NOT EXISTS idx_assays_datetime ON assays(assay_datetime)",
    "CREATE INDEX IF NOT EXISTS idx_spectra_master_assay ON spectra(master_assay_id)",
    "CREATE INDEX IF NOT EXISTS idx_spectra_dye ON spectra(dye)",
    "CREATE INDEX IF NOT EXISTS idx_spectra_analyte ON spectra(analyte)",
    "CREATE INDEX IF NOT EXISTS idx_spectra_vendor ON spectra(vendor)",
    "CREATE INDEX IF NOT EXISTS idx_spectra_carrier ON spectra(carrier)",
    "CREATE INDEX IF NOT EXISTS idx_spectra_datetime ON spectra(spectrum_datetime)",
};

// The text ends in "ORDER BY " so that AssayOrderBy's column list can be appended.
const char* const kAssayColumns = "SELECT a.id, a.assay_datetime, a.description, a.device, a.sn, "
                                  "a.lasers FROM assays a ORDER BY ";
// An empty filter value turns its condition off through the test against ''; a given value must
// match case-insensitively through LOWER. The inner join drops spectra whose master assay row is
// absent.
const char* const kFindSpectra =
    "SELECT s.id, s.master_assay_id, s.spectrum_datetime, s.vendor, s.carrier, s.analyte, s.dye "
    "FROM spectra s JOIN assays a ON a.id = s.master_assay_id WHERE (:device = '' OR "
    "LOWER(a.device) = LOWER(:device))   AND (:dye = '' OR LOWER(s.dye) = LOWER(:dye))   AND "
    "(:analyte = '' OR LOWER(s.analyte) = LOWER(:analyte)) ORDER BY ";
// The left join keeps assays without spectra while dye and analyte are empty; DISTINCT removes the
// repeats that one row per matching spectrum would give. With a dye or analyte filter, only assays
// owning a matching spectrum remain.
const char* const kFindAssays =
    "SELECT DISTINCT a.id, a.assay_datetime, a.description, a.device, a.sn, a.lasers FROM assays "
    "a LEFT JOIN spectra s ON s.master_assay_id = a.id WHERE (:device = '' OR LOWER(a.device) = "
    "LOWER(:device))   AND (:dye = '' OR LOWER(s.dye) = LOWER(:dye))   AND (:analyte = '' OR "
    "LOWER(s.analyte) = LOWER(:analyte)) ORDER BY ";

QString AssayNotFound(int64_t id) {
    return QStringLiteral("Assay %1 not found.").arg(id);
}

QString SpectrumNotFound(int64_t id) {
    return QStringLiteral("Spectrum %1 not found.").arg(id);
}

// Columns id, assay_datetime, description, device, sn, lasers.
TAssayData AssayFromRow(const SqliteQuery& q) {
    // Column positions follow the select lists of kAssayColumns, kFindAssays and GetAssay;
    // changing one of them means changing this mapping.
    TAssayData a;
    a.ID = q.Int64(0);
    a.DateTime = q.Double(1);
    a.Description = q.Text(2);
    a.Device = q.Text(3);
    a.SN = q.Text(4);
    a.Lasers = q.Text(5);
    return a;
}

// Columns id, master_assay_id, spectrum_datetime, vendor, carrier, analyte, dye.
TSpectrumData SpectrumFromRow(const SqliteQuery& q) {
    // Column positions follow kFindSpectra and GetSpectrum. The data arrays stay empty; callers
    // load the blob separately.
    TSpectrumData s;
    s.ID = q.Int64(0);
    s.MasterAssayID = q.Int64(1);
    s.DateTime = q.Double(2);
    s.Vendor = q.Text(3);
    s.Carrier = q.Text(4);
    s.Analyte = q.Text(5);
    s.Dye = q.Text(6);
    return s;
}

// Stricter than the blob writer, which only rejects arrays shorter than S: here all four must be
// equal before a spectrum is stored.
void CheckDataLengths(const TDataArrays& data) {
    const size_t n = data.S.size();
    if (data.SV.size() != n || data.B.size() != n || data.BV.size() != n)
        throw lumora::Error("Spectrum data arrays must have equal length.");
}

int64_t LastInsertId(SqliteConnection& conn) {
    // The rowid of the most recent insert on this connection, so it must be read right after the
    // insert it belongs to and before the next one.
    SqliteQuery q(conn, QStringLiteral("SELECT last_insert_rowid()"));
    q.Next();
    return q.Int64(0);
}

void Link(SqliteConnection& conn, int64_t assayID, int64_t spectrumID) {
    // A plain insert: a pair already linked violates the table's primary key, unlike the INSERT OR
    // IGNORE in AddSpectrumToAssay.
    SqliteQuery q(
        conn, QStringLiteral("INSERT INTO assay_spectra (assay_id, spectrum_id) VALUES (?, ?)"));
    q.BindInt64(1, assayID);
    q.BindInt64(2, spectrumID);
    q.Run();
}

void BindFilters(SqliteQuery& q, const QString& device, const QString& dye,
                 const QString& analyte) {
    // Both find queries use these three names, each twice in the SQL.
    q.BindText(":device", device);
    q.BindText(":dye", dye);
    q.BindText(":analyte", analyte);
}

} // namespace

TSpectrumCollection::TSpectrumCollection(const QString& fileName) {
    // A failure on the way leaves conn_ to close itself as the exception leaves.
    conn_ = std::make_unique<SqliteConnection>(fileName);
    conn_->Execute("PRAGMA locking_mode = NORMAL");
    conn_->Execute("PRAGMA synchronous = NORMAL");
    // A busy timeout lets statements wait for another connection's lock instead of failing at
    // once.
    conn_->SetBusyTimeout(5000);
    conn_->Execute("PRAGMA journal_mode = WAL");
    // Foreign key enforcement is per connection in SQLite, so it is set on every open; without it
    // the ON DELETE CASCADE clauses that Clear and DeleteAssay rely on do nothing.
    conn_->Execute("PRAGMA foreign_keys = ON");
    // Every statement uses IF NOT EXISTS, so opening an existing file leaves its tables and
    // indexes as they are.
    CreateSchema();
}

TSpectrumCollection::~TSpectrumCollection() = default;

void TSpectrumCollection::CreateSchema() {
    for (const char* statement : kSchema)
        conn_->Execute(statement);
}

QString TSpectrumCollection::AssayOrderBy(TAssaySortOrder order) {
    // Each order ends with a.id, so rows with equal keys still come back in one fixed order.
    switch (order) {
    case TAssaySortOrder::asoName:
        return QStringLiteral("a.description, a.device, a.sn, a.lasers, a.assay_datetime, a.id");
    case TAssaySortOrder::asoDevice:
        return QStringLiteral("a.device, a.description, a.sn, a.lasers, a.assay_datetime, a.id");
    case TAssaySortOrder::asoSN:
        return QStringLiteral("a.sn, a.description, a.device, a.lasers, a.assay_datetime, a.id");
    case TAssaySortOrder::asoLasers:
        return QStringLiteral("a.lasers, a.description, a.device, a.sn, a.assay_datetime, a.id");
    case TAssaySortOrder::asoDateTime:
        return QStringLiteral("a.assay_datetime, a.description, a.device, a.sn, a.lasers, a.id");
    }
    // Reached only for a value outside the enum.
    return QStringLiteral("a.id");
}

QString TSpectrumCollection::SpectrumOrderBy(TSpectrumSortOrder order) {
    switch (order) {
    case TSpectrumSortOrder::ssoDye:
        return QStringLiteral(
            "s.dye, s.analyte, a.description, s.carrier, s.vendor, s.spectrum_datetime, s.id");
    case TSpectrumSortOrder::ssoAnalyte:
        return QStringLiteral(
            "s.analyte, s.dye, a.description, s.carrier, s.vendor, s.spectrum_datetime, s.id");
    case TSpectrumSortOrder::ssoAssay:
        return QStringLiteral(
            "a.description, s.dye, s.analyte, s.carrier, s.vendor, s.spectrum_datetime, s.id");
    case TSpectrumSortOrder::ssoCarrier:
        return QStringLiteral(
            "s.carrier, s.dye, s.analyte, a.description, s.vendor, s.spectrum_datetime, s.id");
    case TSpectrumSortOrder::ssoDateTime:
        return QStringLiteral(
            "s.spectrum_datetime, s.dye, s.analyte, a.description, s.carrier, s.vendor, s.id");
    case TSpectrumSortOrder::ssoVendor:
        return QStringLiteral(
            "s.vendor, s.dye, s.analyte, a.description, s.carrier, s.spectrum_datetime, s.id");
    // These orders depend on the blob, which the SQL cannot read, so rows come back by dye and id;
    // DyeList, when given assays, re-sorts in memory by the real key.
    case TSpectrumSortOrder::ssoPeakHeight:
    case TSpectrumSortOrder::ssoSNR:
    case TSpectrumSortOrder::ssoMeanSD_S:
    case TSpectrumSortOrder::ssoMeanSD_B:
    case TSpectrumSortOrder::ssoSpectrum:
        return QStringLiteral("s.dye, s.id");
    }
    return QStringLiteral("s.dye, s.id");
}

bool TSpectrumCollection::MatchPars(TAssayData& assay, const QStringList& parList) {
    // No requested names: the assay matches and IndMap is left as it was.
    if (parList.isEmpty())
        return true;
    // NamesToIndices fills IndMap from the requested names, and its result decides the match.
    return common::NamesToIndices(assay.Pars, parList, assay.IndMap);
}

QStringList TSpectrumCollection::AssayPars(int64_t id) {
    // Ordered by rowid, i.e. by insertion, which InsertAssay makes the order of Pars, so position
    // k still names element k of the values.
    SqliteQuery q(
        *conn_,
        QStringLiteral("SELECT par_name FROM assay_pars WHERE assay_id = :id ORDER BY rowid"));
    q.BindInt64(":id", id);
    QStringList names;
    while (q.Next())
        names.append(q.Text(0));
    return names;
}

std::vector<int64_t> TSpectrumCollection::AssaySpectrumIDs(int64_t id) {
    // Every linked spectrum, whether owned by this assay or linked from another.
    SqliteQuery q(*conn_, QStringLiteral("SELECT spectrum_id FROM assay_spectra WHERE assay_id = "
                                         ":id ORDER BY spectrum_id"));
    q.BindInt64(":id", id);
    std::vector<int64_t> ids;
    while (q.Next())
        ids.push_back(q.Int64(0));
    return ids;
}

TDataArrays TSpectrumCollection::LoadSpectrumData(int64_t id) {
    SqliteQuery q(*conn_, QStringLiteral("SELECT data_blob FROM spectra WHERE id = :id"));
    q.BindInt64(":id", id);
    // Without a row the blob reader would leave the arrays empty, so a missing id becomes an error
    // here.
    if (!q.Next())
        throw lumora::Error(SpectrumNotFound(id));
    TDataArrays data;
    data.LoadRecordFromBlob(QStringLiteral("data_blob"), q);
    return data;
}

TSpectrumData TSpectrumCollection::GetSpectrum(int64_t id) {
    TSpectrumData s;
    {
        // The metadata statement lives in its own scope and is closed before LoadSpectrumData
        // opens a second one.
        SqliteQuery q(*conn_,
                      QStringLiteral("SELECT id, master_assay_id, spectrum_datetime, vendor, "
                                     "carrier, analyte, dye FROM spectra WHERE id = :id"));
        q.BindInt64(":id", id);
        if (!q.Next())
            throw lumora::Error(SpectrumNotFound(id));
        s = SpectrumFromRow(q);
    }
    s.Data = LoadSpectrumData(id);
    return s;
}

TAssayData TSpectrumCollection::GetAssay(int64_t id) {
    TAssayData a;
    {
        SqliteQuery q(*conn_, QStringLiteral("SELECT id, assay_datetime, description, device, sn, "
                                             "lasers FROM assays WHERE id = :id"));
        q.BindInt64(":id", id);
        if (!q.Next())
            throw lumora::Error(AssayNotFound(id));
        a = AssayFromRow(q);
    }
    // GetAssay costs three queries: the row, the names and the links.
    a.Pars = AssayPars(id);
    a.Spectra = AssaySpectrumIDs(id);
    return a;
}

std::vector<TAssayData> TSpectrumCollection::AssayList(TAssaySortOrder sortOrder,
                                                       const QStringList& parList) {
    // Every assay is read, each with two extra queries, and the parameter filter is applied in
    // memory.
    SqliteQuery q(*conn_, QString::fromLatin1(kAssayColumns) + AssayOrderBy(sortOrder));
    std::vector<TAssayData> result;
    while (q.Next()) {
        TAssayData a = AssayFromRow(q);
        a.Pars = AssayPars(a.ID);
        a.Spectra = AssaySpectrumIDs(a.ID);
        if (MatchPars(a, parList))
            result.push_back(std::move(a));
    }
    return result;
}

std::vector<TAssayData> TSpectrumCollection::FindAssays(const QString& device, const QString& dye,
                                                        const QString& analyte,
                                                        const QStringList& parList,
                                                        TAssaySortOrder sortOrder) {
    SqliteQuery q(*conn_, QString::fromLatin1(kFindAssays) + AssayOrderBy(sortOrder));
    BindFilters(q, device, dye, analyte);
    std::vector<TAssayData> result;
    while (q.Next()) {
        TAssayData a = AssayFromRow(q);
        a.Pars = AssayPars(a.ID);
        a.Spectra = AssaySpectrumIDs(a.ID);
        if (MatchPars(a, parList))
            result.push_back(std::move(a));
    }
    return result;
}

std::vector<TSpectrumData>
TSpectrumCollection::FindSpectra(const QString& device, const QString& dye, const QString& analyte,
                                 const QStringList& parList, TSpectrumSortOrder sortOrder) {
    SqliteQuery q(*conn_, QString::fromLatin1(kFindSpectra) + SpectrumOrderBy(sortOrder));
    BindFilters(q, device, dye, analyte);
    std::vector<TSpectrumData> result;
    while (q.Next()) {
        TSpectrumData s = SpectrumFromRow(q);
        // The blob is loaded before the parameter check, and with a parameter list the owning
        // assay is re-read for every spectrum.
        s.Data = LoadSpectrumData(s.ID);
        if (!parList.isEmpty()) {
            TAssayData owner = GetAssay(s.MasterAssayID);
            if (!MatchPars(owner, parList))
                continue;
        }
        result.push_back(std::move(s));
    }
    return result;
}

std::vector<TSpectrumData> TSpectrumCollection::DyeList(TSpectrumSortOrder sortOrder,
                                                        const std::vector<TAssayData>& assayList,
                                                        const QStringList& parList) {
    // With no assays given, every spectrum comes from FindSpectra with empty filters and keeps its
    // SQL order.
    if (assayList.empty())
        return FindSpectra(QString(), QString(), QString(), parList, sortOrder);
    std::vector<int64_t> ids;
    std::set<int64_t> seen;
    // A spectrum linked from several assays is taken once, at its first appearance in assay order.
    for (const TAssayData& assay : assayList)
        for (int64_t id : assay.Spectra)
            if (seen.insert(id).second)
                ids.push_back(id);
    std::vector<TSpectrumData> result;
    for (int64_t id : ids) {
        TSpectrumData s = GetSpectrum(id);
        if (!parList.isEmpty()) {
            TAssayData owner = GetAssay(s.MasterAssayID);
            if (!MatchPars(owner, parList))
                continue;
        }
        result.push_back(std::move(s));
    }
    // No name function is passed, so the assay key compares assay ids.
    TDyeArrayHelper::Sort(result, sortOrder, nullptr, false);
    return result;
}

bool TSpectrumCollection::SpectrumValues(const TSpectrumData& spectrum, const QStringList& pars,
                                         std::vector<double>& values) {
    // Cleared first, so any false return leaves values empty; an empty pars returns true with
    // empty values.
    values.clear();
    TAssayData owner = GetAssay(spectrum.MasterAssayID);
    if (!MatchPars(owner, pars))
        return false;
    if (pars.isEmpty())
        return true;
    const std::vector<double>& s = spectrum.Data.S;
    std::vector<double> out;
    out.reserve(owner.IndMap.size());
    // Example: Pars = [FL1, FL2, FL3] and pars = [FL3, FL1] give IndMap [2, 0] and values [S[2],
    // S[0]]; an index past the end of S returns false.
    for (int index : owner.IndMap) {
        if (index < 0 || size_t(index) >= s.size())
            return false;
        out.push_back(s[size_t(index)]);
    }
    values = std::move(out);
    return true;
}

// Opens no transaction of its own; Add and AddDerivedAssay run it inside theirs.
void TSpectrumCollection::InsertAssay(TAssayData& assay) {
    {
        SqliteQuery q(*conn_, QStringLiteral("INSERT INTO assays (assay_datetime, description, "
                                             "device, sn, lasers) VALUES (:dt, :description, "
                                             ":device, :sn, :lasers)"));
        q.BindDouble(":dt", assay.DateTime);
        q.BindText(":description", assay.Description);
        q.BindText(":device", assay.Device);
        q.BindText(":sn", assay.SN);
        q.BindText(":lasers", assay.Lasers);
        q.Run();
    }
    // The new id goes into the passed record; the names then go in one row each in Pars order,
    // which the rowid order in AssayPars reproduces.
    assay.ID = LastInsertId(*conn_);
    for (const QString& name : assay.Pars) {
        SqliteQuery q(*conn_,
                      QStringLiteral("INSERT INTO assay_pars (assay_id, par_name) VALUES (?, ?)"));
        q.BindInt64(1, assay.ID);
        q.BindText(2, name);
        q.Run();
    }
}

void TSpectrumCollection::Add(TAssayData& assay, std::vector<TSpectrumData>& spectra) {
    // Works on copies: the caller's assay and spectra receive the new ids only after Commit, so an
    // exception leaves them as they were.
    TAssayData newAssay = assay;
    std::vector<TSpectrumData> newSpectra = spectra;
    SqliteTransaction transaction(*conn_);
    InsertAssay(newAssay);
    newAssay.Spectra.assign(newSpectra.size(), 0);
    for (size_t i = 0; i < newSpectra.size(); ++i) {
        TSpectrumData& s = newSpectra[i];
        // A length mismatch throws before this spectrum is inserted and before Commit.
        CheckDataLengths(s.Data);
        {
            SqliteQuery q(*conn_,
                          QStringLiteral("INSERT INTO spectra (master_assay_id, spectrum_datetime, "
                                         "vendor, carrier, analyte, dye, data_blob) VALUES "
                                         "(:master_assay_id, :dt, :vendor, :carrier, :analyte, "
                                         ":dye, :data_blob)"));
            q.BindInt64(":master_assay_id", newAssay.ID);
            q.BindDouble(":dt", s.DateTime);
            q.BindText(":vendor", s.Vendor);
            q.BindText(":carrier", s.Carrier);
            q.BindText(":analyte", s.Analyte);
            q.BindText(":dye", s.Dye);
            s.Data.SaveRecordToBlob(QStringLiteral("data_blob"), q);
            q.Run();
        }
        s.ID = LastInsertId(*conn_);
        s.MasterAssayID = newAssay.ID;
        // Spectra[i] gets the id of newSpectra[i], and each new spectrum is linked to the assay
        // that owns it as well.
        newAssay.Spectra[i] = s.ID;
        Link(*conn_, newAssay.ID, s.ID);
    }
    transaction.Commit();
    assay = std::move(newAssay);
    spectra = std::move(newSpectra);
}

void TSpectrumCollection::AddDerivedAssay(TAssayData& assay,
                                          const std::vector<int64_t>& spectrumIDs) {
    // Links existing spectra without copying them: their master_assay_id stays with the original
    // assay. Deleting this assay removes only its own rows and links, while deleting the owner
    // removes the spectra and, by cascade, these links.
    TAssayData newAssay = assay;
    SqliteTransaction transaction(*conn_);
    InsertAssay(newAssay);
    newAssay.Spectra = spectrumIDs;
    for (int64_t id : spectrumIDs)
        Link(*conn_, newAssay.ID, id);
    transaction.Commit();
    assay = std::move(newAssay);
}

void TSpectrumCollection::AddSpectrumToAssay(int64_t assayID, int64_t spectrumID) {
    {
        // Both ids are checked first, so a missing one gives a not-found error rather than a
        // constraint failure.
        SqliteQuery q(*conn_, QStringLiteral("SELECT COUNT(*) FROM assays WHERE id = :id"));
        q.BindInt64(":id", assayID);
        if (!q.Next() || q.Int64(0) == 0)
            throw lumora::Error(AssayNotFound(assayID));
    }
    {
        SqliteQuery q(*conn_, QStringLiteral("SELECT COUNT(*) FROM spectra WHERE id = :id"));
        q.BindInt64(":id", spectrumID);
        if (!q.Next() || q.Int64(0) == 0)
            throw lumora::Error(SpectrumNotFound(spectrumID));
    }
    // An existing link is ignored rather than reported.
    SqliteQuery q(*conn_, QStringLiteral("INSERT OR IGNORE INTO assay_spectra (assay_id, "
                                         "spectrum_id) VALUES (?, ?)"));
    q.BindInt64(1, assayID);
    q.BindInt64(2, spectrumID);
    q.Run();
}

void TSpectrumCollection::UpdateAssay(const TAssayData& assay) {
    // Only the four text fields change; DateTime and the parameter names stay as stored.
    SqliteQuery q(*conn_, QStringLiteral("UPDATE assays SET description = ?, device = ?, sn = ?, "
                                         "lasers = ? WHERE id = ?"));
    q.BindText(1, assay.Description);
    q.BindText(2, assay.Device);
    q.BindText(3, assay.SN);
    q.BindText(4, assay.Lasers);
    q.BindInt64(5, assay.ID);
    q.Run();
    // No changed row is taken to mean no assay has that id.
    if (q.Changes() == 0)
        throw lumora::Error(AssayNotFound(assay.ID));
}

void TSpectrumCollection::UpdateSpectrum(const TSpectrumData& spectrum) {
    // Only the descriptive texts change; the date and the data blob stay as stored.
    SqliteQuery q(*conn_, QStringLiteral("UPDATE spectra SET vendor = ?, carrier = ?, analyte = "
                                         "?, dye = ? WHERE id = ?"));
    q.BindText(1, spectrum.Vendor);
    q.BindText(2, spectrum.Carrier);
    q.BindText(3, spectrum.Analyte);
    q.BindText(4, spectrum.Dye);
    q.BindInt64(5, spectrum.ID);
    q.Run();
    if (q.Changes() == 0)
        throw lumora::Error(SpectrumNotFound(spectrum.ID));
}

void TSpectrumCollection::DeleteAssay(int64_t assayID) {
    // Owned spectra go first and the assay second, in one transaction. With foreign keys on,
    // deleting spectra also removes their links from every assay, and deleting the assay removes
    // its names and links.
    SqliteTransaction transaction(*conn_);
    {
        SqliteQuery q(*conn_, QStringLiteral("DELETE FROM spectra WHERE master_assay_id = ?"));
        q.BindInt64(1, assayID);
        q.Run();
    }
    {
        SqliteQuery q(*conn_, QStringLiteral("DELETE FROM assays WHERE id = ?"));
        q.BindInt64(1, assayID);
        q.Run();
    }
    transaction.Commit();
}

void TSpectrumCollection::Clear() {
    SqliteTransaction transaction(*conn_);
    // With foreign keys on, deleting every assay cascades to parameter names, spectra and links,
    // so the file ends up empty.
    SqliteQuery q(*conn_, QStringLiteral("DELETE FROM assays"));
    q.Run();
    transaction.Commit();
}

int TSpectrumCollection::Count() {
    // Counts assays, not spectra.
    SqliteQuery q(*conn_, QStringLiteral("SELECT COUNT(*) FROM assays"));
    q.Next();
    return int(q.Int64(0));
}

namespace {
std::unique_ptr<TSpectrumCollection>& Instance() {
    // Function-local static: null until opened, and it lives until freed or until the program
    // ends.
    static std::unique_ptr<TSpectrumCollection> instance;
    return instance;
}
} // namespace

TSpectrumCollection* SpectrumCollectionInstance() {
    return Instance().get();
}

TSpectrumCollection& OpenSpectrumCollectionInstance(const QString& fileName) {
    // When an instance is already open, fileName is ignored and that instance is returned; if the
    // constructor throws, the slot stays null.
    if (!Instance())
        Instance() = std::make_unique<TSpectrumCollection>(fileName);
    return *Instance();
}

void FreeSpectrumCollectionInstance() {
    // Destroys the collection with its connection; SpectrumCollectionInstance returns null
    // afterwards.
    Instance().reset();
}

} // namespace lumora::spectra
