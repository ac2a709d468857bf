// Operations on a loaded data set: compensation, the display matrix and its statistics, computed
// parameters, appending events, spillover texts, scales, and saving events as a new file.
#include "common/error.h"
#include "common/matrix_algebra.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_stream.h"
#include "fcs/fcs_writer.h"
#include "fcs_build.h"
#include "fcs_file_check.h"
#include "gtest_qt.h"
#include "support/locale_guard.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fcsbuild::BuildDataSet;
using fcsbuild::Bytes;
using fcsbuild::DataSetSpec;
using fcsbuild::MemoryFile;
using fcsbuild::Pars;
using lumora::common::SingleVector;
using lumora::fcs::TDataSet;
using lumora::fcs::TFCStream;
using lumora::fcs::TStepProgress;
using lumora::support::LocaleGuard;

namespace {

// A float data set of the given parameters; values event after event.
struct Loaded {
    // The event count is the integer quotient of values by parameters, so the six values of
    // kMeasured over three parameters make two events, and an empty list makes none; the floats go
    // in as "1,2,3,4" byte order.
    Loaded(QList<std::pair<QByteArray, int>> params, std::initializer_list<float> values,
           QList<std::pair<QByteArray, QByteArray>> extra = {}, QByteArray version = "3.1")
        : file([&] {
              DataSetSpec s;
              s.version = version;
              s.pairs =
                  Pars("F", "1,2,3,4", int(values.size() / size_t(params.size())), params, extra);
              s.data = Bytes<float>(values);
              return BuildDataSet(s);
          }()),
          stream(file.buffer, "mem.fcs") {}
    // The first data set the stream read; every Loaded here builds a file with exactly one.
    TDataSet& ds() { return *stream.dataset.at(0); }

    // Declared before stream, so it is built first: members initialize in declaration order, and
    // stream reads file.buffer in its constructor.
    MemoryFile file;
    TFCStream stream;
};

// Rows as GetRow returns them, not the raw matrix, so the time shows in seconds as checked in
// SaveAsFcsWritesTheSelection.
std::vector<std::vector<float>> Events(const TDataSet& ds) {
    std::vector<std::vector<float>> rows;
    for (int k = 0; k < ds.data.SampleCount(); ++k)
        rows.push_back(ds.GetRow(k));
    return rows;
}

// Restart logs "title steps" and each StepIt logs "step"; Cancelled turns true once steps reaches
// cancelAfter, so -1 never cancels and 0 cancels before the first step.
struct RecordingProgress : TStepProgress {
    void Restart(const QString& title, int steps) override {
        log.append(title + " " + QString::number(steps));
    }
    void StepIt() override {
        log.append("step");
        ++steps;
    }
    bool Cancelled() const override { return cancelAfter >= 0 && steps >= cancelAfter; }
    QStringList log;
    int steps = 0;
    int cancelAfter = -1;
};

// FL1 spills 0.2 into FL2, FL2 0.05 into FL1; true signals (100, 50) and (10, 0), then SSC.
const QByteArray kSpill = "2,FL1,FL2,1,0.2,0.05,1";
// Measured = true times the matrix read by rows: FL1 = 100 + 0.05·50 = 102.5, FL2 = 0.2·100 + 50 =
// 70; the second event gives 10 and 0.2·10 = 2. Events are laid out as FL1, FL2, SSC.
std::initializer_list<float> kMeasured = {102.5f, 70, 7, 10, 2, 20};

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failing ASSERT in a void helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Two float parameters, FL1 then Time, so {1, 10, 2, 12} is two events whose last time is 12.
QByteArray TimedFile(std::initializer_list<float> values) {
    DataSetSpec s;
    s.pairs = Pars("F", "1,2,3,4", int(values.size() / 2), {{"FL1", 32}, {"Time", 32}});
    s.data = Bytes<float>(values);
    return BuildDataSet(s);
}

} // namespace

TEST(FcsDataSet, SimpleAccessors) {
    Loaded f({{"FL1", 32}, {"FL2", 32}}, {1, 2, 3, 4, 5, 6},
             {{"$FIL", " "}, {"FILE", "vendor.fcs"}, {"$P2S", "CD4"}});
    TDataSet& ds = f.ds();
    QStringList box{"old"};
    // The combo list is replaced, not appended to: "old" is gone.
    ds.FillComboBox(box);
    EXPECT_EQ(box, (QStringList{"FL1", "FL2"}));
    // $FIL holds only a blank, so the name comes from the FILE keyword until $FIL gets a value.
    EXPECT_EQ(ds.FCSHeaderfilename(), "vendor.fcs");
    ds.Text->SetValue("$FIL", "own.fcs");
    EXPECT_EQ(ds.FCSHeaderfilename(), "own.fcs");
    // Leading and trailing blanks are trimmed before the names go into the TEXT.
    ds.SetParShortName(0, "  CD3 ");
    ds.SetParLongName(1, " PE ");
    EXPECT_EQ(ds.Text->GetValue("$P1N"), "CD3");
    EXPECT_EQ(ds.GetParLongName(1), "PE");
    // Growing from three events to five updates $TOT and the matrix; the new rows read as zeros.
    ds.SetSize(5);
    EXPECT_EQ(ds.EventCount(), 5);
    EXPECT_EQ(ds.Text->GetValue("$TOT"), "5");
    EXPECT_EQ(ds.data.SampleCount(), 5);
    EXPECT_EQ(ds.data.FeatureCount(), 2);
    EXPECT_EQ(ds.GetRow(2), (SingleVector{5, 6}));
    EXPECT_EQ(ds.GetRow(4), (SingleVector{0, 0}));
}

TEST(FcsDataSet, DateTimeByVersion) {
    using lumora::common::EncodeDate;
    using lumora::common::EncodeTime;
    const QList<std::pair<QByteArray, QByteArray>> dates{
        {"$DATE", "05-Mar-2024"}, {"$BTIM", "14:07:09"}, {"$BEGINDATETIME", "2025-01-02T03:04:05"}};
    // $DATE and $BTIM together, the value expected whenever $BEGINDATETIME is not used.
    const double dateAndTime = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    // Only version 3.2 reads $BEGINDATETIME; 3.1 falls back to $DATE and $BTIM, and 3.0 yields 0
    // even with both present.
    EXPECT_EQ(Loaded({{"A", 32}}, {1}, dates, "3.2").ds().DateTime(),
              EncodeDate(2025, 1, 2) + EncodeTime(3, 4, 5, 0));
    EXPECT_EQ(Loaded({{"A", 32}}, {1}, dates.mid(0, 2), "3.2").ds().DateTime(), dateAndTime);
    EXPECT_EQ(Loaded({{"A", 32}}, {1}, dates, "3.1").ds().DateTime(), dateAndTime);
    EXPECT_EQ(Loaded({{"A", 32}}, {1}, dates, "3.0").ds().DateTime(), 0);
    EXPECT_EQ(Loaded({{"A", 32}}, {1}, {}, "3.1").ds().DateTime(), 0);
}

TEST(FcsDataSet, CompensationUndoesTheSpillover) {
    Loaded f({{"FL1", 32}, {"FL2", 32}, {"SSC", 32}}, kMeasured, {{"$SPILLOVER", kSpill}});
    TDataSet& ds = f.ds();
    // The spillover columns FL1 and FL2 map to parameters 0 and 1 by name.
    ASSERT_EQ(ds.SpillInds, (std::vector<int32_t>{0, 1}));
    // The matrix is indexed by feature, then event: m[2] is SSC across both events.
    lumora::common::SingleMatrix m = *ds.data.Mat();
    ds.Compensate(m);
    EXPECT_NEAR(m[0][0], 100, 1e-3);
    EXPECT_NEAR(m[1][0], 50, 1e-3);
    EXPECT_NEAR(m[0][1], 10, 1e-4);
    EXPECT_NEAR(m[1][1], 0, 1e-4);
    EXPECT_EQ(m[2], (SingleVector{7, 20})); // not a spillover parameter

    // Through the display matrix: the compensated copy stays for GetCompensatedFeature.
    ds.ApplySpillover = true;
    // With ApplySpillover set, the compensated copy kept here gives FL2 its true 50 rather than
    // the measured 70.
    ds.GetDataMatrix();
    EXPECT_NEAR(ds.GetCompensatedFeature(1)[0], 50, 1e-3);
    ds.ApplySpillover = false;
    ds.GetDataMatrix();
    EXPECT_EQ(ds.GetCompensatedFeature(1), (SingleVector{70, 2}));

    // An all-ones matrix has no inverse, so compensation throws.
    ds.spillover = {{1, 1}, {1, 1}};
    EXPECT_THROW(ds.Compensate(m), lumora::Error);
    // Index 5 lies past the three parameters, which also throws even with an identity matrix.
    ds.SpillInds = {0, 5};
    ds.spillover = {{1, 0}, {0, 1}};
    EXPECT_THROW(ds.Compensate(m), lumora::Error);
}

TEST(FcsDataSet, DataMatrixStatisticsAndProgress) {
    Loaded f({{"A", 32}, {"B", 32}}, {1, -4, 2, -2, 3, 0, 4, 2});
    TDataSet& ds = f.ds();
    RecordingProgress progress;
    const lumora::common::TNSingleMatrix m = ds.GetDataMatrix(&progress);
    // Two passes, each restarted with the parameter count 2 and stepped once per parameter.
    EXPECT_EQ(progress.log, (QStringList{"Processing datum matrix... 2", "step", "step",
                                         "Scaling data 2", "step", "step"}));
    EXPECT_EQ(m.GetFeature(0), (SingleVector{1, 2, 3, 4})); // linear scales leave values
    EXPECT_EQ(ds.mins, (std::vector<float>{1, -4}));
    EXPECT_EQ(ds.maxs, (std::vector<float>{4, 2}));
    EXPECT_FLOAT_EQ(ds.means[0], 2.5f);
    // A is {1, 2, 3, 4} with mean 2.5; squared deviations 2.25 + 0.25 + 0.25 + 2.25 = 5, over n −
    // 1 = 3.
    EXPECT_FLOAT_EQ(ds.sigmas[0], std::sqrt(5.0f / 3.0f)); // divides by n - 1
    EXPECT_FLOAT_EQ(ds.ParData[1].NP, -4);
    EXPECT_FLOAT_EQ(ds.ParData[1].PosD, 4);
    EXPECT_FLOAT_EQ(ds.ParData[1].NegD, 1);
    EXPECT_EQ(ds.GetDataMatrixDouble(),
              (lumora::common::DoubleMatrix{{1, -4}, {2, -2}, {3, 0}, {4, 2}}));

    // A cancel stops before the next parameter: B keeps its earlier statistics.
    Loaded g({{"A", 32}, {"B", 32}}, {1, -4, 2, -2});
    RecordingProgress cancel;
    // Zero cancels at once: A's minimum is set, B's is not, and neither mean is computed.
    cancel.cancelAfter = 0;
    g.ds().GetDataMatrix(&cancel);
    EXPECT_EQ(g.ds().mins, (std::vector<float>{1, 0}));
    EXPECT_EQ(g.ds().means, (std::vector<float>{0, 0}));

    // No events: an empty matrix and no statistics.
    Loaded empty({{"A", 32}}, {});
    // Zero values over one parameter make $TOT 0.
    EXPECT_EQ(empty.ds().GetDataMatrix().SampleCount(), 0);
    EXPECT_TRUE(empty.ds().GetDataMatrixDouble().empty());
}

TEST(FcsDataSet, CroppedOutliers) {
    Loaded f({{"A", 32}}, {5, 1, 8, 2, 1000, 3, 7, 4, 6});
    f.ds().CropOutliers = true;
    const lumora::common::TNSingleMatrix m = f.ds().GetDataMatrix();
    // Quartiles 3 and 7: the upper fence 13 holds the outlier, the lower fence -3 lies below
    // the smallest value.
    EXPECT_EQ(f.ds().mins[0], 1);
    EXPECT_EQ(f.ds().maxs[0], 13);
    EXPECT_EQ(m.GetFeature(0), (SingleVector{5, 1, 8, 2, 13, 3, 7, 4, 6}));
}

TEST(FcsDataSet, AddParAddsOrReplaces) {
    Loaded f({{"A", 32}}, {1, 2, 3});
    TDataSet& ds = f.ds();
    // The returned index is the new column; true marks it logarithmic in logpar. Its sigma is
    // sqrt((4 + 0 + 4) / 2) = 2.
    EXPECT_EQ(ds.AddPar("Ratio", {2, 4, 6}, true), 1);
    EXPECT_EQ(ds.data.FeatureCount(), 2);
    EXPECT_EQ(ds.data.GetFeature(1), (SingleVector{2, 4, 6}));
    EXPECT_EQ(ds.Text->GetValue("$PAR"), "2");
    EXPECT_EQ(ds.Text->GetValue("$P2N"), "Ratio");
    EXPECT_EQ(ds.ParName(1), "Ratio");
    EXPECT_EQ(ds.logpar, (std::vector<bool>{false, true}));
    EXPECT_EQ(ds.mins.back(), 2);
    EXPECT_EQ(ds.maxs.back(), 6);
    EXPECT_FLOAT_EQ(ds.means.back(), 4);
    EXPECT_FLOAT_EQ(ds.sigmas.back(), 2);
    EXPECT_EQ(ds.Scales.size(), 2u);

    // An existing name, matched case-insensitively, is overwritten in place and keeps its index:
    // mean of {1, 1, 4} is 2.
    EXPECT_EQ(ds.AddPar("ratio", {1, 1, 4}, false), 1); // the short name, any case
    EXPECT_EQ(ds.data.FeatureCount(), 2);
    EXPECT_EQ(ds.data.GetFeature(1), (SingleVector{1, 1, 4}));
    EXPECT_FLOAT_EQ(ds.means[1], 2);
    EXPECT_EQ(ds.maxs[1], 4);

    // One value for three events throws, whether the name is new or existing, and no column is
    // added.
    EXPECT_THROW(ds.AddPar("Short", {1}, false), lumora::Error);
    EXPECT_THROW(ds.AddPar("A", {1}, false), lumora::Error);
    EXPECT_EQ(ds.data.FeatureCount(), 2);

    // A compensated copy of fewer events (made before more were added) refuses the parameter
    // before anything changes.
    ds.GetDataMatrix();
    // Appending this event makes four events, so the four values fit the event count yet still
    // clash with the three-event compensated copy.
    Loaded more({{"A", 32}, {"Ratio", 32}}, {4, 8});
    ASSERT_TRUE(ds.Add(more.ds()));
    EXPECT_THROW(ds.AddPar("Third", {1, 2, 3, 4}, false), lumora::Error);
    EXPECT_EQ(ds.data.FeatureCount(), 2);
    EXPECT_EQ(ds.Text->GetValue("$PAR"), "2");
    EXPECT_EQ(ds.logpar.size(), 2u);
}

TEST(FcsDataSet, AddAndAppendEvents) {
    Loaded a({{"A", 32}, {"B", 32}}, {1, 2, 3, 4});
    Loaded b({{"X", 32}, {"Y", 32}}, {5, 6});
    Loaded c({{"A", 32}}, {9});
    std::vector<int> map;
    // A one-parameter set cannot map onto two parameters: ParMap fails and leaves the map empty.
    EXPECT_FALSE(a.ds().ParMap(c.ds(), map));
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(a.ds().Add(c.ds()));
    // X and Y land under A and B by column position.
    ASSERT_TRUE(a.ds().Add(b.ds())); // matched by position, not by name
    EXPECT_EQ(Events(a.ds()), (std::vector<std::vector<float>>{{1, 2}, {3, 4}, {5, 6}}));
    // IDs start again at 0 for the events that came from b.
    EXPECT_EQ(a.ds().data.IDs, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(a.ds().EventCount(), 3);
    EXPECT_EQ(a.ds().Text->GetValue("$TOT"), "3");

    QTemporaryDir dir;
    const QString next = dir.filePath("next.fcs");
    // Time values 1 and 2.5 in the appended file.
    WriteFile(next, TimedFile({7, 1, 8, 2.5f}));
    MemoryFile first(TimedFile({1, 10, 2, 12}));
    TFCStream s(first.buffer, "first.fcs");
    TDataSet& ds = *s.dataset[0];
    ASSERT_TRUE(ds.Append(next, {}));
    // Appended times are shifted by the last time of this set, 12: 1 + 12 = 13 and 2.5 + 12 =
    // 14.5.
    EXPECT_EQ(Events(ds), (std::vector<std::vector<float>>{{1, 10}, {2, 12}, {7, 13}, {8, 14.5f}}));
    EXPECT_EQ(ds.EventCount(), 4);

    // Other parameters: read, nothing appended; no file: false.
    const QString other = dir.filePath("other.fcs");
    // Same parameter names but in the other order, Time before FL1.
    WriteFile(other, BuildDataSet([] {
                  DataSetSpec d;
                  d.pairs = Pars("F", "1,2,3,4", 1, {{"Time", 32}, {"FL1", 32}});
                  d.data = Bytes<float>({1, 2});
                  return d;
              }()));
    // The file reads, so true, but its parameters do not match and no event is added.
    EXPECT_TRUE(ds.Append(other, {}));
    EXPECT_EQ(ds.EventCount(), 4);
    // A missing file and a file without an FCS header both return false and leave the count at
    // four.
    EXPECT_FALSE(ds.Append(dir.filePath("missing.fcs"), {}));
    WriteFile(dir.filePath("junk.fcs"), "not an FCS file at all");
    EXPECT_FALSE(ds.Append(dir.filePath("junk.fcs"), {}));
    EXPECT_EQ(ds.EventCount(), 4);
}

TEST(FcsDataSet, StraightenAsksOnce) {
    Loaded f({{"A", 32}}, {1});
    std::vector<int> none, one{0};
    // An empty selection is refused with "Select Parameters"; a second straighten is refused with
    // "Already Straightened".
    EXPECT_FALSE(f.ds().Straighten(none));
    EXPECT_TRUE(f.ds().Straighten(one));
    EXPECT_FALSE(f.ds().Straighten(one));
    EXPECT_TRUE(f.ds().Straightened);
    EXPECT_EQ(f.ds().Messages, (QStringList{"Select Parameters", "Already Straightened"}));
}

TEST(FcsDataSet, SpilloverTexts) {
    LocaleGuard english{QLocale(QLocale::English, QLocale::UnitedStates)};
    Loaded f({{"SSC", 32}, {"FL1", 32}, {"FL2", 32}}, {1, 2, 3},
             {{"$SPILLOVER", "2,FL1,FL2,1,0.1,0.1,1"}});
    TDataSet& ds = f.ds();
    EXPECT_TRUE(ds.HasSpillover());
    EXPECT_EQ(ds.GetSpillCount(), 2);
    EXPECT_FALSE(ds.SpilloverIs1());
    EXPECT_EQ(ds.SpilloverAsStr(), "2,FL1,FL2,1,0.1,0.1,1");
    // SSC is not in the spillover: empty text. A single FL2 gives a 1×1 matrix holding its
    // diagonal.
    EXPECT_EQ(ds.SpilloverAsStr(std::vector<int>{0}), "");
    EXPECT_EQ(ds.SpilloverAsStr(std::vector<int>{2}), "1,FL2,1");
    // A repeated parameter repeats its row and column, so every entry is FL2's diagonal 1.
    EXPECT_EQ(ds.SpilloverAsStr(std::vector<int>{2, 2}), "2,FL2,FL2,1,1,1,1");
    {
        LocaleGuard german{QLocale(QLocale::German, QLocale::Germany)};
        // The numbers follow the current locale: 0.1 becomes "0,1", which runs into the comma
        // separators.
        EXPECT_EQ(ds.SpilloverAsStr(), "2,FL1,FL2,1,0,1,0,1,1");
    }
    ds.spillover = {{1, 0}, {0, 1}};
    EXPECT_TRUE(ds.SpilloverIs1());

    Loaded none({{"A", 32}}, {1});
    EXPECT_FALSE(none.ds().HasSpillover());
    // Without a spillover the matrix counts as identity and the text is only its size 0.
    EXPECT_TRUE(none.ds().SpilloverIs1());
    EXPECT_EQ(none.ds().SpilloverAsStr(), "0");
}

TEST(FcsDataSet, LogParsAndRibbonScale) {
    Loaded f({{"A", 32}, {"B", 32}, {"C", 32}}, {1, 10, 100, 2, 1000, 50},
             {{"$P2D", "Logarithmic,4,1"}, {"$P3DISPLAY", "LOG"}});
    TDataSet& ds = f.ds();
    // $P2D "Logarithmic..." and $P3DISPLAY "LOG" both mark their parameter logarithmic.
    EXPECT_EQ(ds.logpar, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(ds.LogPars({}));
    EXPECT_FALSE(ds.LogPars({0, 1}));
    // Index 3 lies past the three parameters, so this fails like a linear one.
    EXPECT_FALSE(ds.LogPars({1, 3}));
    EXPECT_TRUE(ds.LogPars({1, 2}));
    EXPECT_EQ(ds.ScaleForRibbon({}).scaletype, lumora::common::stLin);
    EXPECT_EQ(ds.ScaleForRibbon({7}).scaletype, lumora::common::stLin);
    EXPECT_FLOAT_EQ(ds.MaxOfMaxOfLogPars(), 0); // no statistics yet
    ds.GetDataMatrix();
    // B is {10, 1000} and C is {100, 50}: minval is the smaller minimum 10, maxval the larger
    // maximum 1000.
    const lumora::common::TScale ribbon = ds.ScaleForRibbon({1, 2});
    EXPECT_EQ(ribbon.scaletype, lumora::common::stHyperlog);
    EXPECT_FLOAT_EQ(ribbon.minval, 10);
    EXPECT_FLOAT_EQ(ribbon.maxval, 1000);
    EXPECT_EQ(ds.ScaleForRibbon({0, 1}).scaletype, lumora::common::stLin);
    EXPECT_NEAR(ds.MaxOfMaxOfLogPars(), 1000, 1e-2);
}

TEST(FcsDataSet, SaveAsFcsWritesTheSelection) {
    QTemporaryDir dir;
    Loaded f({{"FL1", 32}, {"FL2", 32}, {"SSC", 32}, {"Time", 32}},
             {1, 2, 3, 0.5f, 4, 5, 6, 1.0f, 7, 8, 9, 1.5f},
             {{"$SPILLOVER", kSpill}, {"$TIMESTEP", "0.5"}, {"$P1S", "CD3"}, {"$CYT", "Lab"}});
    TDataSet& ds = f.ds();
    // Stored 1.5 times $TIMESTEP 0.5 gives 0.75 seconds.
    EXPECT_EQ(ds.GetRow(2), (SingleVector{7, 8, 9, 0.75f})); // time in seconds

    // Every parameter, every event, with the source's keywords: the same values read back, the
    // spillover kept, the time written in ticks of $TIMESTEP.
    QString all = dir.filePath("all.fcs");
    // Start and end 0 select every event; the empty lists keep every parameter and its names; the
    // last argument supplies the source keywords.
    ds.SaveAsFCS(all, 0, 0, {}, {}, {}, {}, ds.Text.get());
    {
        TFCStream back(all);
        ASSERT_FALSE(back.badfile);
        EXPECT_EQ(back.Version(0), "3.2");
        EXPECT_EQ(Events(*back.dataset[0]), Events(ds));
        EXPECT_EQ(back.dataset[0]->Text->GetValue("$FIL"), "all.fcs");
        EXPECT_EQ(back.dataset[0]->Text->GetValue("$P1S"), "CD3");
        EXPECT_EQ(back.dataset[0]->Text->GetValue("$CYT"), "Lab");
        EXPECT_EQ(back.dataset[0]->Text->GetValue("$SPILLOVER"), "2,FL1,FL2,1,0.2,0.05,1");
    }
    const fcscheck::FcsContent layout = fcscheck::ReadFcsByLayout(all);
    ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
    // The raw event holds the time 1.0, that is 0.5 s divided by the 0.5 step, not the 0.75 GetRow
    // shows.
    EXPECT_EQ(layout.events[1], (std::vector<double>{4, 5, 6, 1.0}));

    // Without a source only the data set's parameter keywords go along.
    QString bare = dir.filePath("bare.fcs");
    // Without a source $CYT is filled with the program's own name.
    ds.SaveAsFCS(bare, 0, 0, {}, {}, {}, {});
    {
        TFCStream back(bare);
        ASSERT_FALSE(back.badfile);
        EXPECT_EQ(Events(*back.dataset[0]), Events(ds));
        // No source to name the cytometer: the program that wrote the file.
        EXPECT_EQ(back.dataset[0]->Text->GetValue("$CYT"), "Lumora");
        EXPECT_EQ(back.dataset[0]->Text->GetValue("$P1S"), "CD3");
    }

    // A selection: events 1..2 that pass the filter, parameters FL2, zeros, SSC renamed, with
    // the source's keywords.
    QString part = dir.filePath("part.fcs");
    // Events 1 and 2 counted from 0; the filter drops event 1, leaving {7, 8, 9}. Parameter −1
    // writes zeros; an empty name keeps the source's name.
    ds.SaveAsFCS(
        part, 1, 2, [](int32_t e) { return e != 1; }, {1, -1, 2}, {"", "Zero", "Side"},
        {"", "", "Granularity"}, ds.Text.get());
    {
        TFCStream back(part);
        ASSERT_FALSE(back.badfile);
        const TDataSet& r = *back.dataset[0];
        EXPECT_EQ(Events(r), (std::vector<std::vector<float>>{{8, 0, 9}}));
        EXPECT_EQ(r.Text->GetValue("$PAR"), "3");
        EXPECT_EQ(r.Text->GetValue("$P1N"), "FL2");
        EXPECT_EQ(r.Text->GetValue("$P2N"), "Zero");
        EXPECT_EQ(r.Text->GetValue("$P3N"), "Side");
        EXPECT_EQ(r.Text->GetValue("$P3S"), "Granularity");
        EXPECT_EQ(r.Text->GetValue("$CYT"), "Lab");
        EXPECT_EQ(r.Text->GetValue("$FIL"), "part.fcs");
        EXPECT_FALSE(r.Text->ContainsKey("$SPILLOVER")); // only FL2 of the pair is written
    }

    // Nothing passes the filter: no file, and an older one stays as it was.
    QString none = dir.filePath("none.fcs");
    // A filter that rejects all events writes nothing.
    ds.SaveAsFCS(none, 0, 0, [](int32_t) { return false; }, {}, {}, {});
    EXPECT_FALSE(QFile::exists(none));
    WriteFile(none, "older");
    ds.SaveAsFCS(none, 0, 0, [](int32_t) { return false; }, {}, {}, {});
    QFile older(none);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "older");

    // Offsets past the events write what exists.
    QString tail = dir.filePath("tail.fcs");
    // Start 2 with end 10 over three events writes only event 2, parameter 0.
    ds.SaveAsFCS(tail, 2, 10, {}, {0}, {}, {});
    EXPECT_EQ(Events(*TFCStream(tail).dataset[0]), (std::vector<std::vector<float>>{{7}}));
}

TEST(FcsDataSet, SaveToStreamKeepsEveryKeyword) {
    Loaded f({{"FL1", 32}, {"FL2", 32}}, {1, 2, 3, 4},
             {{"$CYT", "Lab"}, {"$NEXTDATA", "0"}, {"$P2S", "CD8"}});
    QBuffer out;
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    QString name = "/some/folder/copy.fcs";
    // The folder is dropped: $FIL gets only the file name.
    f.ds().SaveAsFCStoStream(out, name, 0, 0, {}, {}, {}, {});
    out.seek(0);
    TFCStream back(out, "copy.fcs");
    // Exactly one data set comes back.
    ASSERT_EQ(back.Count(), 1);
    const TDataSet& r = *back.dataset[0];
    EXPECT_EQ(Events(r), Events(f.ds()));
    EXPECT_EQ(r.Text->GetValue("$CYT"), "Lab");
    EXPECT_EQ(r.Text->GetValue("$P2S"), "CD8");
    EXPECT_EQ(r.Text->GetValue("$FIL"), "copy.fcs");
    EXPECT_EQ(r.Text->GetValue("$DATATYPE"), "F");
    EXPECT_EQ(r.Version, "3.2");
}

TEST(FcsDataSet, TheNpmReaderReadsASavedDataSet) {
    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    QTemporaryDir dir;
    Loaded f({{"FL1", 32}, {"FL2", 32}, {"SSC", 32}}, kMeasured,
             {{"$SPILLOVER", kSpill}, {"$P2S", "CD4 PE"}});
    QString path = dir.filePath("saved.fcs");
    // Parameters SSC then FL1; the values written are the raw ones, uncompensated: 102.5 not 100.
    f.ds().SaveAsFCS(path, 0, 0, {}, {2, 0}, {}, {}, f.ds().Text.get());
    const fcscheck::FcsContent c = fcscheck::ReadFcsWithNpm(path);
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    EXPECT_EQ(c.version, "FCS3.2");
    EXPECT_EQ(c.Value("$P1N"), "SSC");
    EXPECT_EQ(c.Value("$P2N"), "FL1");
    EXPECT_EQ(c.events, (std::vector<std::vector<double>>{{7, 102.5}, {20, 10}}));
}

// FCS forbids commas in $PnN, and the written names head $SPILLOVER, which is split at commas:
// both carry the same name without them. A parameter of zeros has a name as well. The spillover
// values are written with a decimal point in any locale.
TEST(FcsDataSet, ExportedNamesAndSpilloverReadBackInEveryReader) {
    LocaleGuard german{QLocale(QLocale::German, QLocale::Germany)};
    QTemporaryDir dir;
    Loaded f({{"FL1", 32}, {"FL2-A", 32}, {"P2", 32}}, {102.5f, 70, 7, 10, 2, 20},
             {{"$SPILLOVER", "2,FL1,FL2-A area,1,0.2,0.05,1"}});
    TDataSet& ds = f.ds();
    // "FL2-A area" names the parameter FL2-A: a parameter's name that begins a spillover name
    // is that name's parameter.
    ASSERT_EQ(ds.SpillInds, (std::vector<int32_t>{0, 1}));
    QString path = dir.filePath("commas.fcs");
    // Parameter −1 writes zeros at position 3; the comma in the new short name "FL1,A" is
    // replaced.
    ds.SaveAsFCS(path, 0, 0, {}, {0, 1, -1, 2}, {"FL1,A"}, {}, ds.Text.get());

    TFCStream back(path);
    ASSERT_FALSE(back.badfile);
    const TDataSet& r = *back.dataset[0];
    EXPECT_EQ(r.Text->GetValue("$P1N"), "FL1_A");
    // The zero parameter is named after its position, P3.
    EXPECT_EQ(r.Text->GetValue("$P3N"), "P3");
    EXPECT_EQ(r.Text->GetValue("$P4N"), "P2");
    EXPECT_EQ(r.Text->GetValue("$SPILLOVER"), "2,FL1_A,FL2-A,1,0.2,0.05,1");
    EXPECT_EQ(r.SpillInds, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Events(r), (std::vector<std::vector<float>>{{102.5f, 70, 0, 7}, {10, 2, 0, 20}}));

    // A zero parameter whose natural name is taken gets another one.
    QString taken = dir.filePath("taken.fcs");
    // The zero parameter would be P2 by position, but the first column already carries that name.
    ds.SaveAsFCS(taken, 0, 0, {}, {2, -1}, {}, {}, ds.Text.get());
    EXPECT_EQ(TFCStream(taken).dataset[0]->Text->GetValue("$P2N"), "P2_");

    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    // The same file read by the external reader must give the same names, spillover and raw
    // values.
    const fcscheck::FcsContent c = fcscheck::ReadFcsWithNpm(path);
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    EXPECT_EQ(c.Value("$P3N"), "P3");
    EXPECT_EQ(c.Value("$SPILLOVER"), "2,FL1_A,FL2-A,1,0.2,0.05,1");
    EXPECT_EQ(c.events, (std::vector<std::vector<double>>{{102.5, 70, 0, 7}, {10, 2, 0, 20}}));
}
