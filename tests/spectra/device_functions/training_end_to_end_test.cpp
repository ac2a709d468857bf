// From the shipped sample data to a stored device function, without a window: measured-spectra
// database -> training set -> trained function -> .devfn file -> loaded back -> dye selection.
#include "gtest_qt.h"
#include "spectra/device_functions/device_function.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/device_functions/training_data.h"
#include "spectra/dyes/dye_library.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>

using namespace lumora::spectra;

TEST(TrainingEndToEndTest, SampleDatabaseToStoredFunctionAndDyeSelection) {
    // The sample library and measured-spectra database come from the build's sample data folder,
    // and the test is skipped when either file is missing.
    const QString data = QStringLiteral(LUMORA_SAMPLE_DATA_DIR_DEFAULT);
    const QString libraryFile = data + "/LumoraDB.stream";
    const QString dbFile = data + "/SpectrumDB.DB";
    if (!QFileInfo::exists(libraryFile) || !QFileInfo::exists(dbFile))
        GTEST_SKIP() << "sample data not built";

    // Opening a database writes to it (journal mode); work on a copy.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("SpectrumDB.DB");
    ASSERT_TRUE(QFile::copy(dbFile, copy));
    TSpectrumCollection collection(copy);
    TLumoraList library;
    library.LoadFromFile(libraryFile);
    ASSERT_GT(library.Count(), 10);

    const std::vector<TDeviceConfig> configs = BuildDeviceConfigs(collection, library);
    ASSERT_FALSE(configs.empty());
    const TDeviceConfig* config = nullptr;
    std::vector<TChannelGeometry> geometry;
    // The && stops parsing once a configuration is found, so geometry keeps the channel edges of
    // the chosen one.
    for (const TDeviceConfig& c : configs)
        if (!config && ParseChannelGeometry(c.Pars, geometry))
            config = &c;
    ASSERT_NE(config, nullptr) << "no configuration with channel names that give the geometry";
    EXPECT_GT(config->Spectra, 0);

    const TTrainingSet ts = BuildTrainingSet(collection, library, *config, geometry);
    ASSERT_GE(ts.Count(), 10);
    // Each training target holds one value per channel of the configuration.
    ASSERT_EQ(ts.Target[0].size(), size_t(config->Pars.size()));

    TDeviceFunction f(config->Device, config->SN, config->Pars, geometry);
    f.Assays = config->AssayNames;
    f.Unmatched = config->Unmatched;
    f.GeometrySource = QStringLiteral("parameter names");
    std::mutex m;
    int last = -1;
    bool monotone = true;
    // The progress callback must report a total of 1000 and iterations that never go backwards,
    // ending at 1000. The mutex keeps updates to last and monotone from overlapping.
    ASSERT_TRUE(f.TrainAndValidate(ts, [&](int it, int total, double, bool&) {
        std::lock_guard lock(m);
        EXPECT_EQ(total, 1000);
        monotone = monotone && it >= last;
        last = it;
    }));
    EXPECT_TRUE(monotone);
    EXPECT_EQ(last, 1000);
    EXPECT_FALSE(f.Regime.isEmpty());
    // The trained function must fit better than BandFit and above 0.9, and the cross-validated fit
    // must be a number.
    EXPECT_GT(f.Fit, f.BandFit);
    EXPECT_GT(f.Fit, 0.9);
    EXPECT_FALSE(std::isnan(f.CVFit));

    const QString file = dir.filePath("trained.devfn");
    f.SaveToFile(file);
    TDeviceFunction loaded;
    // Gain, Filter, Regime and Dyes must survive the round trip through the .devfn file.
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Gain, f.Gain);
    EXPECT_EQ(loaded.Filter, f.Filter);
    EXPECT_EQ(loaded.Regime, f.Regime);
    EXPECT_EQ(loaded.Dyes, f.Dyes);

    const std::vector<int> picked = loaded.FindSubset(library, 6);
    EXPECT_EQ(picked.size(), 6u);
    // The loaded function must pick the same six library dyes as the trained one.
    EXPECT_EQ(picked, f.FindSubset(library, 6));
}
