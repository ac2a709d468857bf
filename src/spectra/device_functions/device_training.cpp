/*
 * Trains a device function's per-channel gains and filter weights so that, for every dye, the
 * vector of predicted channel signals points the same way as the target, and estimates by
 * cross-validation how well this generalises. TrainingRun carries one run: Prepare and
 * InitialGains set the start, then each iteration does the forward pass, an optional filter step
 * and a gain step, and StoreResult writes the final gains and filters. CrossValidateAll trains a
 * fresh function for each candidate and fold on the thread pool and fills a candidate-by-dye
 * matrix of held-out cosine similarities. TrainAndValidate picks the candidate with the best mean
 * and retrains on all dyes with it.
 */
#include "spectra/device_functions/device_training.h"

#include "common/date_time.h"
#include "common/math_tools.h"
#include "common/parallel_loop.h"
#include "common/rounding.h"
#include "spectra/device_functions/spectral_grid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

namespace lumora::spectra {

namespace {

// Unit length by the one row normalisation of common (a zero row stays zero).
void NormaliseRow(std::vector<double>& row) {
    row = common::NormalizeVector(row);
}

// The moment decays are fixed at 0.9 and 0.999 and must match the b1 and b2 that Run computes. At
// t = 1, b1 = 0.1 and m = 0.1·grad, so m/b1 = grad; likewise v/b2 = grad², so the first step is
// about rate times the sign of grad.
void AdamStep(double grad, double& m, double& v, double& param, double rate, double b1, double b2) {
    m = 0.9 * m + 0.1 * grad;
    v = 0.999 * v + 0.001 * (grad * grad);
    param = param - rate * (m / b1) / (std::sqrt(v / b2) + 1e-8);
}

// The training run of one function, step by step: initial gains, then per iteration the forward
// pass with its loss, the filter step and the gain step (Adam on log-gains and log-weights of the
// filters). Responses are kept channel-major (R[c][d]) so that channels can be worked on by
// different threads without sharing cache lines. Every sum keeps its order, so a run gives the
// same bits whether the channels run one after the other or in parallel.
class TrainingRun {
public:
    TrainingRun(TDeviceFunction& f, const TTrainingSet& ts, const TTrainOptions& opt, bool parallel)
        : f_(f), ts_(ts), opt_(opt), parallel_(parallel), D_(ts.Count()), C_(f.ChannelCount()) {}

    bool Run(const TTrainProgress& progress) {
        // Reset runs before Prepare copies the filters, so training always starts from the state
        // Reset leaves; a cancelled run resets again rather than leaving a half-trained function.
        f_.Reset();
        // With no dyes or no channels there is nothing to fit, and the reset function counts as
        // trained.
        if (D_ == 0 || C_ == 0)
            return true;
        Prepare();
        InitialGains();
        for (int t = 1; t <= opt_.Iterations; ++t) {
            const double loss = ForwardPassAndLoss();
            // Adam's bias corrections for step t.
            const double b1 = 1 - std::pow(0.9, t);
            const double b2 = 1 - std::pow(0.999, t);
            if (opt_.LearnFilters)
                FilterStep(b1, b2);
            GainStep(b1, b2);
            // Progress, and so cancellation, is only checked every tenth iteration and at the last
            // one.
            if (progress && (t % 10 == 0 || t == opt_.Iterations)) {
                bool cancel = false;
                progress(t, opt_.Iterations, loss, cancel);
                if (cancel) {
                    f_.Reset();
                    return false;
                }
            }
        }
        // Gains reach f_ only here; the filters are also written during the forward pass when they
        // are learnt.
        StoreResult();
        return true;
    }

private:
    size_t Cs() const { return size_t(C_); }
    size_t Ds() const { return size_t(D_); }

    // Each body call writes only the data of its own channel, so running the channels in parallel
    // needs no locking.
    void ForChannels(const std::function<void(int)>& body) const {
        if (parallel_)
            common::ParallelFor(0, C_, body);
        else
            for (int c = 0; c < C_; ++c)
                body(c);
    }

    // Responses of channel c to every dye's emission under f_'s current filter.
    void ComputeResponses(int c) {
        std::vector<double>& rc = R_[size_t(c)];
        for (int d = 0; d < D_; ++d)
            rc[size_t(d)] = f_.ChannelResponse(c, ts_.Em[size_t(d)]);
    }

    // The untrained filters, zero weights and moments, normalised targets.
    void Prepare() {
        // Filters are modelled as B times exp(w), and w starts at zero, so the first iteration
        // uses the untrained filters.
        B_ = f_.Filter;
        w_.resize(Cs());
        mw_.resize(Cs());
        vw_.resize(Cs());
        for (int c = 0; c < C_; ++c) {
            // Sized per channel, since channels may have filters of different lengths.
            w_[size_t(c)].assign(B_[size_t(c)].size(), 0.0);
            mw_[size_t(c)].assign(B_[size_t(c)].size(), 0.0);
            vw_[size_t(c)].assign(B_[size_t(c)].size(), 0.0);
        }
        g_.assign(Cs(), 0.0);
        mg_.assign(Cs(), 0.0);
        vg_.assign(Cs(), 0.0);
        // Each dye's target row is normalised over the channels, because only the direction of a
        // prediction is compared.
        T_ = ts_.Target;
        for (auto& row : T_)
            NormaliseRow(row);
        R_.assign(Cs(), std::vector<double>(Ds(), 0.0));
        G_.assign(Cs(), 0.0);
        P_.assign(Ds(), std::vector<double>(Cs(), 0.0));
        dP_.assign(Ds(), std::vector<double>(Cs(), 0.0));
        q_.assign(Cs(), 0.0);
    }

    // Starting gains: least-squares scale between normalised untrained prediction and target.
    void InitialGains() {
        // Responses under the untrained filters.
        ForChannels([this](int c) { ComputeResponses(c); });
        DoubleMatrix P0(Ds(), std::vector<double>(Cs(), 0.0));
        for (int d = 0; d < D_; ++d) {
            for (int c = 0; c < C_; ++c)
                P0[size_t(d)][size_t(c)] = ts_.Ex[size_t(d)][size_t(c)] * R_[size_t(c)][size_t(d)];
            NormaliseRow(P0[size_t(d)]);
        }
        for (int c = 0; c < C_; ++c) {
            double s2 = 0, s3 = 0;
            for (int d = 0; d < D_; ++d) {
                const double p = P0[size_t(d)][size_t(c)];
                s2 += p * p;
                s3 += p * T_[size_t(d)][size_t(c)];
            }
            // s3/s2 is the least-squares scale from P0 to the target. For example, s3 = 2 and s2 =
            // 4 give a gain of 0.5, so g = log 0.5. A zero or negative scale is clamped to 0.0001,
            // which gives log 0.0001 ≈ −9.21.
            g_[size_t(c)] = s2 > 0 ? std::log(std::max(s3 / s2, 0.0001)) : std::log(0.0001);
        }
    }

    // Gains and filters from their logarithms, the prediction of every dye, its loss against the
    // normalised target and the loss's gradient by each prediction (dP). Returns the loss.
    double ForwardPassAndLoss() {
        // Working on log-gains keeps every gain positive.
        for (int c = 0; c < C_; ++c)
            G_[size_t(c)] = std::exp(g_[size_t(c)]);
        // Without learnt filters the filters, and so the responses, never change.
        if (opt_.LearnFilters)
            ForChannels([this](int c) {
                std::vector<double>& fc = f_.Filter[size_t(c)];
                const std::vector<double>& bc = B_[size_t(c)];
                const std::vector<double>& wc = w_[size_t(c)];
                for (size_t k = 0; k < fc.size(); ++k)
                    fc[k] = bc[k] * std::exp(wc[k]);
                ComputeResponses(c);
            });

        double loss = 0;
        for (int d = 0; d < D_; ++d) {
            std::vector<double>& pd = P_[size_t(d)];
            std::vector<double>& gd = dP_[size_t(d)];
            const std::vector<double>& exd = ts_.Ex[size_t(d)];
            double ss = 0;
            for (int c = 0; c < C_; ++c) {
                // Prediction = excitation × response × gain.
                pd[size_t(c)] = exd[size_t(c)] * R_[size_t(c)][size_t(d)] * G_[size_t(c)];
                ss += pd[size_t(c)] * pd[size_t(c)];
            }
            const double n = std::sqrt(ss);
            // A dye with an all-zero prediction has no direction; it adds no loss and no gradient.
            if (n < 1e-300) {
                std::fill(gd.begin(), gd.end(), 0.0);
                continue;
            }
            const std::vector<double>& td = T_[size_t(d)];
            double s = 0, sq = 0;
            for (int c = 0; c < C_; ++c) {
                // Loss per dye is |q − t|² with q = p/|p|; s collects q·e for the gradient below.
                q_[size_t(c)] = pd[size_t(c)] / n;
                const double e = q_[size_t(c)] - td[size_t(c)];
                s += q_[size_t(c)] * e;
                sq += e * e;
            }
            for (int c = 0; c < C_; ++c) {
                const double e = q_[size_t(c)] - td[size_t(c)];
                // The derivative of q by p is (I − q qᵀ)/n, so the gradient of |q − t|² is (2/n)(e
                // − q·(q·e)), divided by D_ because the loss is the mean over dyes.
                gd[size_t(c)] = (2 / n) * (e - q_[size_t(c)] * s) / D_;
            }
            // Divided by the full D_ even when some dyes were skipped above.
            loss += sq / D_;
        }
        return loss;
    }

    // One Adam step on the log-weights of every channel's filter, with shrinkage towards the
    // untrained filter and a smoothness penalty on the weights' second differences.
    void FilterStep(double b1, double b2) {
        ForChannels([&](int c) {
            const size_t H = w_[size_t(c)].size();
            if (H == 0)
                return;
            // The filter covers emission grid points first … first + H − 1.
            const int first = f_.First[size_t(c)];
            std::vector<double>& wc = w_[size_t(c)];
            const std::vector<double>& fc = f_.Filter[size_t(c)];
            // Σ_d u[d] · Em[d][first + k], summed over dyes in order for every k.
            std::vector<double> acc(H, 0.0);
            for (int d = 0; d < D_; ++d) {
                // u is the loss gradient by R[c][d], since P = Ex · R · G.
                const double u =
                    dP_[size_t(d)][size_t(c)] * ts_.Ex[size_t(d)][size_t(c)] * G_[size_t(c)];
                const double* em = ts_.Em[size_t(d)].data() + first;
                for (size_t k = 0; k < H; ++k)
                    acc[k] += u * em[k];
            }
            std::vector<double> S(H, 0.0);
            if (opt_.FilterSmooth > 0 && H > 2)
                for (size_t j = 0; j + 2 < H; ++j) {
                    // The derivative of the sum of L² gives 2L, −4L and 2L at the three points of
                    // each second difference.
                    const double L = wc[j + 2] - 2 * wc[j + 1] + wc[j];
                    S[j] += 2 * L;
                    S[j + 1] -= 4 * L;
                    S[j + 2] += 2 * L;
                }
            std::vector<double>& m = mw_[size_t(c)];
            std::vector<double>& v = vw_[size_t(c)];
            for (size_t k = 0; k < H; ++k) {
                const double gk =
                    acc[k] * fc[k] + 2 * opt_.FilterShrink * wc[k] + opt_.FilterSmooth * S[k];
                AdamStep(gk, m[k], v[k], wc[k], opt_.LearningRate, b1, b2);
            }
        });
    }

    // One Adam step on the log-gains, with shrinkage towards their mean.
    void GainStep(double b1, double b2) {
        double gsum = 0;
        for (int c = 0; c < C_; ++c)
            gsum += g_[size_t(c)];
        // C_ > 0 here, because Run returns early otherwise.
        const double gmean = gsum / C_;
        for (int c = 0; c < C_; ++c) {
            double sum = 0;
            for (int d = 0; d < D_; ++d)
                sum += dP_[size_t(d)][size_t(c)] * P_[size_t(d)][size_t(c)];
            const double gg = 2 * opt_.GainShrink * (g_[size_t(c)] - gmean) + sum;
            // The gains step at twice the filter learning rate.
            AdamStep(gg, mg_[size_t(c)], vg_[size_t(c)], g_[size_t(c)], 2 * opt_.LearningRate, b1,
                     b2);
        }
    }

    // Uses the same formula as the forward pass, so the stored filters match the last state of w_.
    void StoreResult() {
        for (int c = 0; c < C_; ++c) {
            f_.Gain[size_t(c)] = std::exp(g_[size_t(c)]);
            std::vector<double>& fc = f_.Filter[size_t(c)];
            for (size_t k = 0; k < fc.size(); ++k)
                fc[k] = B_[size_t(c)][k] * std::exp(w_[size_t(c)][k]);
        }
    }

    TDeviceFunction& f_;
    const TTrainingSet& ts_;
    const TTrainOptions& opt_;
    const bool parallel_;
    const int D_, C_;
    DoubleMatrix B_, w_, mw_, vw_;    // untrained filters, log-weights and their moments
    std::vector<double> g_, mg_, vg_; // log-gains and their moments
    DoubleMatrix T_;                  // normalised targets [d][c]
    DoubleMatrix R_;                  // channel responses [c][d]
    std::vector<double> G_;           // gains of this iteration
    DoubleMatrix P_, dP_;             // predictions and the loss gradient by them [d][c]
    std::vector<double> q_;           // one normalised prediction
};

bool RunTraining(TDeviceFunction& f, const TTrainingSet& ts, const TTrainOptions& opt,
                 const TTrainProgress& progress, bool parallel) {
    return TrainingRun(f, ts, opt, parallel).Run(progress);
}

double MeanOfRow(const std::vector<double>& row) {
    return MeanOrNaN(row);
}

} // namespace

// A Fisher–Yates shuffle driven by a linear congruential generator with fixed seed 1 and 32-bit
// wraparound, so every call with the same n gives the same folds; n ≤ 0 gives an empty vector.
std::vector<int> FoldPermutation(int n) {
    std::vector<int> perm(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        perm[size_t(i)] = i;
    uint32_t s = 1;
    for (int i = n - 1; i >= 1; --i) {
        s = s * 1664525u + 1013904223u;
        const uint32_t j = s % uint32_t(i + 1);
        std::swap(perm[size_t(i)], perm[j]);
    }
    return perm;
}

bool TrainChannelsInParallel(TDeviceFunction& function, const TTrainingSet& ts,
                             const TTrainOptions& opt, const TTrainProgress& progress) {
    return RunTraining(function, ts, opt, progress, true);
}

bool TDeviceFunction::Train(const TTrainingSet& ts, const TTrainOptions& opt,
                            const TTrainProgress& progress) {
    return RunTraining(*this, ts, opt, progress, false);
}

std::vector<double> TDeviceFunction::Similarities(const TTrainingSet& ts) const {
    const DoubleMatrix predicted = Predict(ts);
    std::vector<double> out(size_t(ts.Count()));
    for (int d = 0; d < ts.Count(); ++d)
        out[size_t(d)] = CosineSimilarity(predicted[size_t(d)], ts.Target[size_t(d)]);
    return out;
}

bool TDeviceFunction::CrossValidateAll(const TTrainingSet& ts,
                                       const std::vector<TTrainOptions>& cands, int folds,
                                       DoubleMatrix& held, const TTrainProgress& progress) const {
    held.clear();
    const int n = ts.Count();
    // At most one fold per dye: with 3 dyes and 5 folds requested, nf = 3 and each fold holds one
    // dye.
    const int nf = std::min(folds, n);
    // Fewer than two folds cannot separate training from held-out dyes; held stays empty and the
    // result counts as success.
    if (nf < 2 || cands.empty())
        return true;

    const std::vector<int> perm = FoldPermutation(n);
    DoubleMatrix matrix(cands.size(), std::vector<double>(size_t(n), 0.0));
    int total = 0;
    for (const TTrainOptions& o : cands)
        total += o.Iterations * nf;
    std::mutex lock;
    int done = 0;                       // under lock
    std::atomic<bool> cancelled{false}; // written under lock, read before a fold starts

    // Task a covers candidate a / nf and fold a % nf; for example, with nf = 5, a = 7 is candidate
    // 1, fold 2.
    common::ParallelFor(0, int(cands.size()) * nf, [&](int a) {
        if (cancelled.load())
            return;
        const int s = a / nf;
        const int fold = a % nf;
        std::vector<int> trainDyes, heldDyes;
        for (int i = 0; i < n; ++i)
            (i % nf == fold ? heldDyes : trainDyes).push_back(perm[size_t(i)]);

        // A fresh function with this one's device, serial number, parameters and geometry, so
        // folds never share trained state.
        TDeviceFunction foldFunction(Device, SN, Pars, Geometry);
        int last = 0;
        // last is per task, so done grows by this fold's new iterations only; the lock serialises
        // both the count and the calls to progress.
        const TTrainProgress foldProgress = [&](int iteration, int, double loss, bool& cancel) {
            std::lock_guard guard(lock);
            done += iteration - last;
            last = iteration;
            if (progress && !cancelled.load()) {
                bool c = false;
                progress(done, total, loss, c);
                if (c)
                    cancelled.store(true);
            }
            // Once any fold is cancelled, every running fold stops at its next report.
            cancel = cancelled.load();
        };
        if (!foldFunction.Train(ts.Subset(trainDyes), cands[size_t(s)], foldProgress))
            return;
        const DoubleMatrix predicted = foldFunction.Predict(ts.Subset(heldDyes));
        for (size_t k = 0; k < heldDyes.size(); ++k) {
            const int h = heldDyes[k];
            // Each dye is held out in exactly one fold per candidate, so every cell is written by
            // one task only.
            matrix[size_t(s)][size_t(h)] = CosineSimilarity(predicted[k], ts.Target[size_t(h)]);
        }
    });

    // On cancellation, held stays empty.
    if (cancelled.load())
        return false;
    held = std::move(matrix);
    return true;
}

bool TDeviceFunction::CrossValidate(const TTrainingSet& ts, const TTrainOptions& opt,
                                    std::vector<double>& held, int folds,
                                    const TTrainProgress& progress) const {
    DoubleMatrix all;
    const bool ok = CrossValidateAll(ts, {opt}, folds, all, progress);
    // Empty when there were fewer than two folds.
    held = all.empty() ? std::vector<double>() : all.front();
    return ok;
}

bool TDeviceFunction::TrainAndValidate(const TTrainingSet& ts, const TTrainProgress& progress) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // These stay NaN unless a full training succeeds.
    Fit = nan;
    CVFit = nan;
    CVMedian = nan;
    Dyes = ts.Dyes;
    // Reset comes before BandFit, so BandFit scores the untrained function.
    Reset();
    BandFit = MeanOrNaN(Similarities(ts));

    std::vector<TTrainOptions> cands = TTrainOptions::Candidates();
    // With fewer than 10 dyes, only the first candidate is tried.
    if (ts.Count() < 10)
        cands.resize(1);
    const double k = double(cands.size());
    // Counting each training as one unit, cross-validation runs 5k trainings and the final fit one
    // more; with k = 3, cvShare = 15/16 = 0.9375 of the progress scale.
    const double cvShare = 5 * k / (5 * k + 1);

    TTrainProgress cvProgress, finalProgress;
    if (progress) {
        cvProgress = [&](int iteration, int total, double loss, bool& cancel) {
            // Maps cross-validation onto 0 … cvShare · 1000.
            progress(common::Round(cvShare * 1000 * iteration / std::max(total, 1)), 1000, loss,
                     cancel);
        };
        // Maps the final training onto the rest of the scale, up to 1000.
        finalProgress = [&](int iteration, int total, double loss, bool& cancel) {
            progress(
                common::Round((cvShare + (1 - cvShare) * iteration / std::max(total, 1)) * 1000),
                1000, loss, cancel);
        };
    }

    DoubleMatrix held;
    // A cancelled cross-validation leaves the function reset.
    if (!CrossValidateAll(ts, cands, 5, held, cvProgress)) {
        Reset();
        return false;
    }
    size_t chosen = 0;
    double best = -std::numeric_limits<double>::infinity();
    // With an empty held matrix, the first candidate is used.
    for (size_t s = 0; s < held.size(); ++s) {
        const double mean = MeanOfRow(held[s]);
        // The strict comparison keeps the first of tied candidates, and a NaN mean never wins.
        if (mean > best) {
            best = mean;
            chosen = s;
        }
    }
    const TTrainOptions& opt = cands[chosen];
    // Channel after channel: spreading the channels of each step over the pool costs two
    // hand-overs per step, more than a step's work on a busy machine.
    if (!Train(ts, opt, finalProgress))
        return false;
    // Recorded only after the final training completed.
    Regime = opt.Name;
    TrainedAt = common::NowDateTime();
    Fit = MeanOrNaN(Similarities(ts));
    // Without cross-validation, CVFit and CVMedian stay NaN.
    if (!held.empty()) {
        CVFit = MeanOrNaN(held[chosen]);
        CVMedian = MedianOrNaN(held[chosen]);
    }
    return true;
}

} // namespace lumora::spectra
