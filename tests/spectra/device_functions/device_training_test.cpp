/*
 * Tests device training, which learns channel gains and, optionally, per-point filter multipliers
 * so that normalised predicted signals match normalised target signals, and the cross-validation
 * that chooses among option sets. PlainTrain restates the training loop in its simplest form and
 * serves as the exact reference: Train, TrainChannelsInParallel and the final training inside
 * TrainAndValidate must give bit-identical gains and filters. Other tests pin the starting gains
 * and progress reports every ten steps and at the last. They also cover the fold permutation,
 * per-mille progress across folds, and cancelling, which restores the reset state while keeping
 * the earlier regime.
 */
#include "gtest_qt.h"
#include "spectra/device_functions/device_training.h"
#include "spectra/device_functions/spectral_grid.h"
#include "support/synthetic_dye.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <random>

using namespace lumora::spectra;
using namespace lumora::support;

namespace {

// Every comparison builds its functions here, so each starts from identical names, geometry and
// filters.
TDeviceFunction NewFunction(int channels) {
    return TDeviceFunction(QStringLiteral("Dev"), QStringLiteral("1"), ChannelNames(channels),
                           TrainingGeometry(channels));
}

// The training written out step by step, as plainly as possible: every sum in the order given,
// responses recomputed every step, channel after channel.
bool PlainTrain(TDeviceFunction& f, const TTrainingSet& ts, const TTrainOptions& opt,
                std::vector<double>* losses = nullptr) {
    // Reset restores the base filters, which are copied into B. Here w holds log multipliers on B,
    // so exp(w) starts at 1, and mw and vw are Adam's moment estimates.
    f.Reset();
    const int D = ts.Count(), C = f.ChannelCount();
    // With no dyes or no channels this returns true straight after Reset, the state
    // NothingToTrainGivesTheResetState expects.
    if (D == 0 || C == 0)
        return true;
    const DoubleMatrix B = f.Filter;
    DoubleMatrix w, mw, vw;
    for (const auto& b : B) {
        w.emplace_back(b.size(), 0.0);
        mw.emplace_back(b.size(), 0.0);
        vw.emplace_back(b.size(), 0.0);
    }
    std::vector<double> g(static_cast<size_t>(C)), mg(size_t(C), 0.0), vg(size_t(C), 0.0);
    // Scales a row to unit length; an all-zero row is returned unchanged.
    auto normalise = [](std::vector<double> row) {
        double ss = 0;
        for (double v : row)
            ss += v * v;
        const double n = std::sqrt(ss);
        if (n > 0)
            for (double& v : row)
                v /= n;
        return row;
    };
    DoubleMatrix T;
    for (const auto& row : ts.Target)
        T.push_back(normalise(row));
    // Untrained predictions, excitation times response at gain 1, normalised for each dye.
    DoubleMatrix P0;
    for (int d = 0; d < D; ++d) {
        std::vector<double> row(static_cast<size_t>(C));
        for (int c = 0; c < C; ++c)
            row[size_t(c)] = ts.Ex[size_t(d)][size_t(c)] * f.ChannelResponse(c, ts.Em[size_t(d)]);
        P0.push_back(normalise(row));
    }
    // Each channel's starting gain is the least-squares scale s3/s2 mapping the normalised
    // predictions onto the targets, floored at 0.0001 and stored as a log. A prediction column
    // (0.6, 0.8) against a target column (0.3, 0.4) gives s2 = 1, s3 = 0.5 and a gain of 0.5. A
    // channel no dye reaches has s2 = 0 and starts at 0.0001.
    for (int c = 0; c < C; ++c) {
        double s2 = 0, s3 = 0;
        for (int d = 0; d < D; ++d) {
            s2 += P0[size_t(d)][size_t(c)] * P0[size_t(d)][size_t(c)];
            s3 += P0[size_t(d)][size_t(c)] * T[size_t(d)][size_t(c)];
        }
        g[size_t(c)] = s2 > 0 ? std::log(std::max(s3 / s2, 0.0001)) : std::log(0.0001);
    }
    for (int t = 1; t <= opt.Iterations; ++t) {
        std::vector<double> G(static_cast<size_t>(C));
        for (int c = 0; c < C; ++c)
            G[size_t(c)] = std::exp(g[size_t(c)]);
        // Filters are rebuilt as B·exp(w) and written into f.Filter, so that ChannelResponse sees
        // this step's filters.
        DoubleMatrix F(static_cast<size_t>(C));
        for (int c = 0; c < C; ++c) {
            for (size_t k = 0; k < B[size_t(c)].size(); ++k)
                F[size_t(c)].push_back(B[size_t(c)][k] * std::exp(w[size_t(c)][k]));
            f.Filter[size_t(c)] = F[size_t(c)];
        }
        DoubleMatrix P(size_t(D), std::vector<double>(static_cast<size_t>(C)));
        DoubleMatrix dP(size_t(D), std::vector<double>(size_t(C), 0.0));
        double loss = 0;
        for (int d = 0; d < D; ++d) {
            double ss = 0;
            for (int c = 0; c < C; ++c) {
                P[size_t(d)][size_t(c)] = ts.Ex[size_t(d)][size_t(c)] *
                                          f.ChannelResponse(c, ts.Em[size_t(d)]) * G[size_t(c)];
                ss += P[size_t(d)][size_t(c)] * P[size_t(d)][size_t(c)];
            }
            const double n = std::sqrt(ss);
            // A dye with no signal is skipped and adds no loss and no gradient, but D still
            // divides, so a dark dye lowers the mean loss.
            if (n < 1e-300)
                continue;
            std::vector<double> q(static_cast<size_t>(C));
            double s = 0, sq = 0;
            // With q as the unit prediction, s is q·(q − T), and sq is the squared distance to the
            // target, which is this dye's loss.
            for (int c = 0; c < C; ++c) {
                q[size_t(c)] = P[size_t(d)][size_t(c)] / n;
                s += q[size_t(c)] * (q[size_t(c)] - T[size_t(d)][size_t(c)]);
                sq += (q[size_t(c)] - T[size_t(d)][size_t(c)]) *
                      (q[size_t(c)] - T[size_t(d)][size_t(c)]);
            }
            // The gradient of |P/|P| − T|² with respect to P is (2/n)((q − T) − q·s), averaged
            // over the D dyes.
            for (int c = 0; c < C; ++c)
                dP[size_t(d)][size_t(c)] =
                    (2 / n) * ((q[size_t(c)] - T[size_t(d)][size_t(c)]) - q[size_t(c)] * s) / D;
            loss += sq / D;
        }
        // The loss recorded is that of the state at the start of step t, before any update.
        if (losses)
            losses->push_back(loss);
        // Adam bias corrections for the decay rates 0.9 and 0.999.
        const double b1 = 1 - std::pow(0.9, t), b2 = 1 - std::pow(0.999, t);
        if (opt.LearnFilters)
            for (int c = 0; c < C; ++c) {
                const size_t H = w[size_t(c)].size();
                std::vector<double> S(H, 0.0);
                // The smoothness penalty is the sum of squared second differences L of w; each L
                // spreads its gradient as 2L, −4L and 2L over its three points.
                if (opt.FilterSmooth > 0 && H > 2)
                    for (size_t j = 0; j + 2 < H; ++j) {
                        const double L =
                            w[size_t(c)][j + 2] - 2 * w[size_t(c)][j + 1] + w[size_t(c)][j];
                        S[j] += 2 * L;
                        S[j + 1] -= 4 * L;
                        S[j + 2] += 2 * L;
                    }
                // Chain rule: the loss gradient at filter point k sums dP·Ex·G times the emission
                // at grid index First + k. F = B·exp(w) multiplies that sum by F[k], and shrinkage
                // adds 2·FilterShrink·w.
                for (size_t k = 0; k < H; ++k) {
                    double sum = 0;
                    for (int d = 0; d < D; ++d)
                        sum += dP[size_t(d)][size_t(c)] * ts.Ex[size_t(d)][size_t(c)] *
                               G[size_t(c)] * ts.Em[size_t(d)][size_t(f.First[size_t(c)]) + k];
                    const double gk = sum * F[size_t(c)][k] +
                                      2 * opt.FilterShrink * w[size_t(c)][k] +
                                      opt.FilterSmooth * S[k];
                    double& m = mw[size_t(c)][k];
                    double& v = vw[size_t(c)][k];
                    m = 0.9 * m + 0.1 * gk;
                    v = 0.999 * v + 0.001 * (gk * gk);
                    w[size_t(c)][k] -= opt.LearningRate * (m / b1) / (std::sqrt(v / b2) + 1e-8);
                }
            }
        // Gains are pulled toward their mean log value, which is computed before any gain in this
        // step changes.
        double gsum = 0;
        for (double x : g)
            gsum += x;
        const double gmean = gsum / C;
        for (int c = 0; c < C; ++c) {
            double sum = 0;
            for (int d = 0; d < D; ++d)
                sum += dP[size_t(d)][size_t(c)] * P[size_t(d)][size_t(c)];
            const double gg = 2 * opt.GainShrink * (g[size_t(c)] - gmean) + sum;
            mg[size_t(c)] = 0.9 * mg[size_t(c)] + 0.1 * gg;
            vg[size_t(c)] = 0.999 * vg[size_t(c)] + 0.001 * (gg * gg);
            // Gains take twice the filters' learning rate.
            g[size_t(c)] -= 2 * opt.LearningRate * (mg[size_t(c)] / b1) /
                            (std::sqrt(vg[size_t(c)] / b2) + 1e-8);
        }
    }
    // Inside the loop, f.Filter was written from w before w's update, so the final gains and
    // filters are written once more from the last g and w.
    for (int c = 0; c < C; ++c) {
        f.Gain[size_t(c)] = std::exp(g[size_t(c)]);
        for (size_t k = 0; k < B[size_t(c)].size(); ++k)
            f.Filter[size_t(c)][k] = B[size_t(c)][k] * std::exp(w[size_t(c)][k]);
    }
    return true;
}

TTrainOptions Short(TTrainOptions opt, int iterations) {
    opt.Iterations = iterations;
    return opt;
}

// The reset state is taken as the gains, filter starts and filters of a freshly built function
// with the same device, serial number, channels and geometry.
bool IsReset(const TDeviceFunction& f) {
    TDeviceFunction fresh(f.Device, f.SN, f.Pars, f.Geometry);
    return f.Gain == fresh.Gain && f.First == fresh.First && f.Filter == fresh.Filter;
}

} // namespace

TEST(TrainOptionsTest, CandidatesInOrder) {
    const auto c = TTrainOptions::Candidates();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].Name, QStringLiteral("Gains and bands"));
    EXPECT_EQ(c[1].Name, QStringLiteral("Gains"));
    EXPECT_EQ(c[2].Name, QStringLiteral("Gains, held together"));
    EXPECT_TRUE(c[0].LearnFilters);
    EXPECT_FALSE(c[1].LearnFilters);
    EXPECT_FALSE(c[2].LearnFilters);
    EXPECT_EQ(c[0].GainShrink, 0.002);
    EXPECT_EQ(c[1].GainShrink, 0.01);
    EXPECT_EQ(c[2].GainShrink, 0.1);
    for (const auto& o : c) {
        EXPECT_EQ(o.Iterations, 600);
        EXPECT_EQ(o.LearningRate, 0.03);
        EXPECT_EQ(o.FilterShrink, 0.00001);
        EXPECT_EQ(o.FilterSmooth, 0.0001);
    }
    // Default is the first candidate, gains and bands.
    EXPECT_EQ(TTrainOptions::Default().Name, c[0].Name);
}

TEST(DeviceTrainingTest, FoldPermutationAndMembershipForTenDyes) {
    // Fold f holds out the dyes at permutation positions i with i % 5 == f: fold 0 takes positions
    // 0 and 5, which are dyes 1 and 4.
    EXPECT_EQ(FoldPermutation(10), (std::vector<int>{1, 0, 3, 5, 2, 4, 7, 9, 6, 8}));
    const auto perm = FoldPermutation(10);
    const std::vector<std::vector<int>> expected = {{1, 4}, {0, 7}, {3, 9}, {5, 6}, {2, 8}};
    for (int f = 0; f < 5; ++f) {
        std::vector<int> held;
        for (int i = 0; i < 10; ++i)
            if (i % 5 == f)
                held.push_back(perm[size_t(i)]);
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, expected[size_t(f)]) << "fold " << f;
    }
    EXPECT_EQ(FoldPermutation(1), std::vector<int>{0});
    EXPECT_TRUE(FoldPermutation(0).empty());
}

// The working form (responses kept when filters are fixed, dye-outer filter gradients, channels
// in parallel) must give exactly what the plain step-by-step form gives.
TEST(DeviceTrainingTest, SameResultsAsThePlainFormBitForBit) {
    const TTrainingSet ts = SyntheticTrainingSet(12, 16);
    for (const auto& cand : TTrainOptions::Candidates())
        for (int iterations : {0, 1, 37}) {
            const TTrainOptions opt = Short(cand, iterations);
            TDeviceFunction plain = NewFunction(16), fast = NewFunction(16),
                            parallel = NewFunction(16);
            ASSERT_TRUE(PlainTrain(plain, ts, opt));
            ASSERT_TRUE(fast.Train(ts, opt));
            ASSERT_TRUE(TrainChannelsInParallel(parallel, ts, opt, {}));
            EXPECT_EQ(fast.Gain, plain.Gain) << cand.Name.toStdString() << " " << iterations;
            EXPECT_EQ(fast.Filter, plain.Filter) << cand.Name.toStdString() << " " << iterations;
            EXPECT_EQ(parallel.Gain, plain.Gain) << cand.Name.toStdString() << " " << iterations;
            EXPECT_EQ(parallel.Filter, plain.Filter)
                << cand.Name.toStdString() << " " << iterations;
        }
}

TEST(DeviceTrainingTest, NothingToTrainGivesTheResetState) {
    TDeviceFunction f = NewFunction(4);
    f.Gain[0] = 3;
    // An empty training set still resets, undoing Gain[0] = 3.
    EXPECT_TRUE(f.Train(TTrainingSet{}, TTrainOptions::Default()));
    EXPECT_TRUE(IsReset(f));
    TDeviceFunction none;
    // A default-built function has no channels, so training leaves its gains empty.
    EXPECT_TRUE(none.Train(SyntheticTrainingSet(3, 4), TTrainOptions::Default()));
    EXPECT_TRUE(none.Gain.empty());
}

TEST(DeviceTrainingTest, ZeroIterationsGiveStartingGainsAndBaseFilters) {
    const TTrainingSet ts = SyntheticTrainingSet(6, 8);
    TDeviceFunction f = NewFunction(8);
    ASSERT_TRUE(f.Train(ts, Short(TTrainOptions::Default(), 0)));
    EXPECT_EQ(f.Filter, NewFunction(8).Filter);
    // With no steps the filters stay the base ones, while the gains are the least-squares starting
    // values rather than 1.
    EXPECT_NE(f.Gain, std::vector<double>(8, 1.0));
}

TEST(DeviceTrainingTest, UnreachedChannelStartsAtTheSmallestGain) {
    TTrainingSet ts = SyntheticTrainingSet(5, 6);
    // No dye excites channel 5, so its sum s2 is 0 and its gain starts at the floor.
    for (auto& ex : ts.Ex)
        ex[5] = 0;
    TDeviceFunction f = NewFunction(6);
    ASSERT_TRUE(f.Train(ts, Short(TTrainOptions::Default(), 0)));
    EXPECT_NEAR(f.Gain[5], 0.0001, 1e-15);
}

TEST(DeviceTrainingTest, GainsOnlyKeepTheResetFilters) {
    const TTrainingSet ts = SyntheticTrainingSet(8, 10);
    TDeviceFunction f = NewFunction(10);
    // Candidate 1 does not learn filters.
    ASSERT_TRUE(f.Train(ts, TTrainOptions::Candidates()[1]));
    EXPECT_EQ(f.Filter, NewFunction(10).Filter);
}

TEST(DeviceTrainingTest, DyeWithoutExcitationAddsNothingButCountsInTheLoss) {
    TTrainingSet ts = SyntheticTrainingSet(4, 6);
    TTrainingSet withDark = ts;
    withDark.Dyes << QStringLiteral("Dark");
    withDark.Ex.push_back(std::vector<double>(6, 0.0));
    withDark.Em.push_back(ts.Em[0]);
    withDark.Target.push_back(ts.Target[0]);
    std::vector<double> losses, darkLosses;
    TDeviceFunction a = NewFunction(6), b = NewFunction(6);
    const auto collect = [](std::vector<double>& out) {
        return [&out](int, int, double loss, bool&) { out.push_back(loss); };
    };
    // One step: its loss is that of the starting state, which the dark dye does not change.
    ASSERT_TRUE(a.Train(ts, Short(TTrainOptions::Default(), 1), collect(losses)));
    ASSERT_TRUE(b.Train(withDark, Short(TTrainOptions::Default(), 1), collect(darkLosses)));
    ASSERT_EQ(losses.size(), 1u);
    ASSERT_EQ(darkLosses.size(), 1u);
    EXPECT_GT(losses[0], 0);
    // The dark dye is skipped, but D = 5 divides the loss, so it is the 4-dye loss times 4/5.
    EXPECT_DOUBLE_EQ(darkLosses[0], losses[0] * 4 / 5);
}

TEST(DeviceTrainingTest, ProgressReportsEveryTenStepsAndTheLast) {
    const TTrainingSet ts = SyntheticTrainingSet(6, 8);
    for (int iterations : {25, 30}) {
        std::vector<int> seen;
        TDeviceFunction f = NewFunction(8);
        ASSERT_TRUE(f.Train(ts, Short(TTrainOptions::Default(), iterations),
                            [&](int it, int total, double loss, bool& cancel) {
                                EXPECT_EQ(total, iterations);
                                EXPECT_FALSE(cancel);
                                EXPECT_GE(loss, 0);
                                EXPECT_LE(loss, 4);
                                seen.push_back(it);
                            }));
        const std::vector<int> want =
            iterations == 25 ? std::vector<int>{10, 20, 25} : std::vector<int>{10, 20, 30};
        EXPECT_EQ(seen, want);
    }
}

TEST(DeviceTrainingTest, LossFallsAndMatchesThePlainForm) {
    const TTrainingSet ts = SyntheticTrainingSet(12, 16);
    std::vector<double> plain, reported;
    TDeviceFunction a = NewFunction(16), b = NewFunction(16);
    PlainTrain(a, ts, Short(TTrainOptions::Default(), 200), &plain);
    b.Train(ts, Short(TTrainOptions::Default(), 200),
            [&](int, int, double loss, bool&) { reported.push_back(loss); });
    ASSERT_EQ(reported.size(), 20u);
    // Report i follows step 10(i + 1), whose loss is plain[10i + 9]; 200 steps give 20 reports.
    for (size_t i = 0; i < reported.size(); ++i)
        EXPECT_EQ(reported[i], plain[i * 10 + 9]);
    // Within 200 steps the loss must fall below half its starting value.
    EXPECT_LT(reported.back(), plain.front() / 2);
}

TEST(DeviceTrainingTest, CancelAtTheFirstReportGivesTheResetState) {
    const TTrainingSet ts = SyntheticTrainingSet(6, 8);
    TDeviceFunction f = NewFunction(8);
    int calls = 0;
    // Default runs 600 steps; cancelling at step 10 makes Train return false and restores the
    // reset state.
    EXPECT_FALSE(f.Train(ts, TTrainOptions::Default(), [&](int it, int, double, bool& cancel) {
        EXPECT_EQ(it, 10);
        ++calls;
        cancel = true;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(IsReset(f));
}

TEST(CrossValidationTest, PerMilleProgressClimbsTo938ThenTo1000) {
    const TTrainingSet ts = SyntheticTrainingSet(10, 8);
    TDeviceFunction f = NewFunction(8);
    std::mutex m;
    std::vector<int> seen;
    // The receiver guards seen with a mutex, as reports may come from several fold trainings at
    // once.
    ASSERT_TRUE(f.TrainAndValidate(ts, [&](int it, int total, double, bool&) {
        std::lock_guard lock(m);
        EXPECT_EQ(total, 1000);
        seen.push_back(it);
    }));
    // 15 fold trainings of 60 reports, one final training of 60.
    ASSERT_EQ(seen.size(), 16u * 60u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0);
    // After the 15 fold trainings, 900 of 960 reports are done: 937.5 per mille, reported as 938.
    EXPECT_EQ(seen[15 * 60 - 1], 938);
    EXPECT_EQ(seen.back(), 1000);
    EXPECT_EQ(f.Regime.isEmpty(), false);
    EXPECT_FALSE(std::isnan(f.BandFit));
    EXPECT_FALSE(std::isnan(f.Fit));
    EXPECT_FALSE(std::isnan(f.CVFit));
    EXPECT_FALSE(std::isnan(f.CVMedian));
    // Training must improve on the similarity of the untrained bands.
    EXPECT_GT(f.Fit, f.BandFit);
    EXPECT_EQ(f.Dyes, ts.Dyes);
    EXPECT_GT(f.TrainedAt, 0);

    // The final training is exactly the plain training of the chosen set.
    TTrainOptions chosen;
    for (const auto& c : TTrainOptions::Candidates())
        if (c.Name == f.Regime)
            chosen = c;
    TDeviceFunction plain = NewFunction(8);
    PlainTrain(plain, ts, chosen);
    EXPECT_EQ(f.Gain, plain.Gain);
    EXPECT_EQ(f.Filter, plain.Filter);
}

TEST(CrossValidationTest, SmallSetsUseOneOptionSetAndFewerFolds) {
    struct Case {
        int dyes;
        bool cv;
    };
    for (const Case& c : {Case{9, true}, Case{3, true}, Case{1, false}}) {
        const TTrainingSet ts = SyntheticTrainingSet(c.dyes, 6);
        TDeviceFunction f = NewFunction(6);
        int reports = 0;
        ASSERT_TRUE(f.TrainAndValidate(ts, [&](int, int, double, bool&) { ++reports; }));
        // With 9, 3 or 1 dyes only the first candidate runs. The folds number five or the dye
        // count, whichever is smaller, and a single dye gets no cross-validation. So 9 dyes give
        // 5·60 + 60 = 360 reports.
        EXPECT_EQ(f.Regime, QStringLiteral("Gains and bands")) << c.dyes;
        EXPECT_EQ(std::isnan(f.CVFit), !c.cv) << c.dyes;
        EXPECT_EQ(std::isnan(f.CVMedian), !c.cv) << c.dyes;
        const int folds = std::min(5, c.dyes);
        EXPECT_EQ(reports, (c.cv ? folds * 60 : 0) + 60) << c.dyes;
    }
}

TEST(CrossValidationTest, EveryDyeIsHeldOutOnceAndFoldsAreReproducible) {
    const TTrainingSet ts = SyntheticTrainingSet(9, 6);
    const TDeviceFunction f = NewFunction(6);
    const std::vector<TTrainOptions> cands = {Short(TTrainOptions::Default(), 20),
                                              Short(TTrainOptions::Candidates()[1], 20)};
    DoubleMatrix held;
    // held gets one row for each candidate and one held-out similarity for each dye.
    ASSERT_TRUE(f.CrossValidateAll(ts, cands, 5, held, {}));
    ASSERT_EQ(held.size(), 2u);
    for (const auto& row : held) {
        ASSERT_EQ(row.size(), 9u);
        for (double v : row)
            EXPECT_GT(v, 0);
    }
    // Fold 4 of 9 dyes holds out only the dye at position 4 of the permutation.
    const int h = FoldPermutation(9)[4];
    std::vector<int> train;
    for (int i = 0; i < 9; ++i)
        if (i % 5 != 4)
            train.push_back(FoldPermutation(9)[size_t(i)]);
    TDeviceFunction fold = NewFunction(6);
    PlainTrain(fold, ts.Subset(train), cands[1]);
    // The held-out value is the cosine similarity between the fold's prediction for dye h and that
    // dye's target.
    EXPECT_EQ(held[1][size_t(h)],
              CosineSimilarity(fold.Predict(ts.Subset({h}))[0], ts.Target[size_t(h)]));

    DoubleMatrix none;
    // One dye cannot be split into folds, so the call succeeds with no rows.
    EXPECT_TRUE(f.CrossValidateAll(SyntheticTrainingSet(1, 6), cands, 5, none, {}));
    EXPECT_TRUE(none.empty());
}

TEST(CrossValidationTest, CancelDuringCrossValidationResetsAndKeepsTheRegime) {
    const TTrainingSet ts = SyntheticTrainingSet(10, 8);
    TDeviceFunction f = NewFunction(8);
    f.Regime = QStringLiteral("Earlier");
    f.Gain[0] = 5;
    std::atomic<int> calls{0};
    EXPECT_FALSE(f.TrainAndValidate(ts, [&](int, int, double, bool& cancel) {
        ++calls;
        cancel = true;
    }));
    EXPECT_EQ(calls.load(), 1); // the lock lets only the first report through to the caller
    EXPECT_TRUE(IsReset(f));
    // BandFit is already set before cross-validation starts, while the trained fits stay NaN and
    // the earlier regime is kept.
    EXPECT_FALSE(std::isnan(f.BandFit));
    EXPECT_TRUE(std::isnan(f.Fit));
    EXPECT_TRUE(std::isnan(f.CVFit));
    EXPECT_TRUE(std::isnan(f.CVMedian));
    EXPECT_EQ(f.Regime, QStringLiteral("Earlier"));
}

TEST(CrossValidationTest, CancelDuringTheFinalTraining) {
    const TTrainingSet ts = SyntheticTrainingSet(4, 6);
    TDeviceFunction f = NewFunction(6);
    EXPECT_FALSE(
        f.TrainAndValidate(ts, [&](int it, int, double, bool& cancel) { cancel = it > 900; }));
    EXPECT_TRUE(IsReset(f));
    // Cancelling the final training leaves the regime unset.
    EXPECT_TRUE(f.Regime.isEmpty());
    EXPECT_TRUE(std::isnan(f.Fit));
}

TEST(CrossValidationTest, WithoutProgressTheRunCompletes) {
    TDeviceFunction f = NewFunction(6);
    // With no receiver given, training and cross-validation run to the end.
    EXPECT_TRUE(f.TrainAndValidate(SyntheticTrainingSet(5, 6)));
    EXPECT_FALSE(std::isnan(f.CVFit));
}

TEST(CrossValidationTest, ExceptionOfAReceiverReachesTheCaller) {
    TDeviceFunction f = NewFunction(6);
    // An exception thrown by the receiver, here at the first fold report, reaches the caller of
    // TrainAndValidate.
    EXPECT_THROW(f.TrainAndValidate(SyntheticTrainingSet(10, 6),
                                    [](int, int, double, bool&) { throw std::runtime_error("x"); }),
                 std::runtime_error);
}
