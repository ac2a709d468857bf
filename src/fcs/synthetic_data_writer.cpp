/*
 * Writes the synthetic test files. WriteAll numbers them as wells in order: a no-dye file, one
 * single-stain file per signature, then one file per mixture whose signal is the weighted sum of
 * the signatures. Each file goes through WriteFile, which builds the name in the folder, creates a
 * version 3.2 file with CreateTestFile and writes the events that Events draws. The returned list
 * holds the written paths in that order.
 */
#include "fcs/synthetic_data_writer.h"

#include "common/ascii_text.h"
#include "common/number_text.h"
#include "common/random_numbers.h"
#include "common/rounding.h"
#include "common/text_helpers.h"
#include "fcs/fcs_text_keywords.h"
#include "fcs/random_noise.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace lumora::fcs {

namespace {

// Longest file name part before ".fcs", in the bytes file systems count (255 for the whole name).
constexpr qsizetype kMaxBaseName = 251;

} // namespace

QString WellName(int n) {
    // There are twelve wells per row: n 0 gives "Well_A1" and n 13 gives "Well_B2".
    return QStringLiteral("Well_") + QChar(char16_t(65 + n / 12)) + QString::number(n % 12 + 1);
}

std::unique_ptr<TFCSWrite> CreateTestFile(const QString& Path, const QString& Fil,
                                          const QStringList& ChannelNames,
                                          const QString& Cytometer) {
    auto w = std::make_unique<TFCSWrite>(Path + QStringLiteral(".fcs"), QStringLiteral("3.2"));
    TText& t = *w->Text;
    t.SetValue(QStringLiteral("$PAR"), QString::number(ChannelNames.size()));
    t.SetValue(QStringLiteral("$FIL"), Fil.isEmpty() ? QFileInfo(Path).fileName() : Fil);
    if (!common::TrimControl(Cytometer).isEmpty())
        Set_CYT(t, Cytometer);
    for (int n = 1; n <= ChannelNames.size(); ++n) {
        const QString p = QStringLiteral("$P") + QString::number(n);
        // Each parameter is a 32-bit value with linear scaling ($PnE 0,0), and its range is
        // written as ten zeros.
        t.SetValue(p + QStringLiteral("B"), QStringLiteral("32"));
        t.SetValue(p + QStringLiteral("R"), QStringLiteral("0000000000"));
        t.SetValue(p + QStringLiteral("E"), QStringLiteral("0,0"));
        t.SetValue(p + QStringLiteral("N"), ChannelNames[n - 1]);
    }
    return w;
}

float SignalScale(bool Poisson) {
    return Poisson ? 1.0f : 65536.0f;
}

std::vector<float> MixtureWeights(const QStringList& texts) {
    std::vector<float> w;
    w.reserve(size_t(texts.size()));
    for (const QString& text : texts)
        w.push_back(common::TrimControl(text).isEmpty() ? 1.0f : float(common::StrToFloat(text)));
    float m = 0.0f;
    for (float v : w)
        m = std::max(m, v);
    if (m != 0.0f)
        for (float& v : w)
            v = float(double(v) / double(m));
    return w;
}

QString MixtureFil(const std::vector<float>& weights) {
    QString fil;
    for (float w : weights)
        fil += QLatin1Char(' ') + QString::number(common::Round(100.0 * double(w)));
    return fil;
}

TTestDataWriter::TTestDataWriter(const QString& Folder, const QStringList& ChannelNames,
                                 const QStringList& DyeNames,
                                 std::vector<std::vector<float>> Signatures,
                                 const TTestDataSettings& Settings)
    : folder_(Folder), channels_(ChannelNames), dyes_(DyeNames), signatures_(std::move(Signatures)),
      settings_(Settings) {}

QString TTestDataWriter::FilePath(int n, const QString& name) const {
    QString base = common::ValidFileName(WellName(n) + QLatin1Char('_') + name, u"_");
    while (QFile::encodeName(base).size() > kMaxBaseName)
        base.chop(1);
    return folder_ + QLatin1Char('/') + base;
}

TEventList TTestDataWriter::Events(const std::vector<float>* signal) const {
    const int p = int(channels_.size());
    const int n = std::max(0, settings_.EventCount);
    TEventList events(p);
    events.Reserve(n);
    const double scale = SignalScale(settings_.Poisson);
    // Example: without Poisson and with a noise level of 0.01, level is 655.36, and a draw of g =
    // 0 adds 1966.08.
    const double level = scale * double(settings_.NoiseLevel);
    for (int e = 0; e < n; ++e) {
        std::span<float> v = events.AddEvent();
        for (int j = 0; j < p; ++j) {
            const double s = signal ? double((*signal)[size_t(j)]) : 0.0;
            // With Poisson the value is a count whose mean is Photons times the signal; otherwise
            // it is the signal plus scaled noise.
            if (settings_.Poisson) {
                // Without a dye there is nothing to count: no draw at all.
                if (signal)
                    v[size_t(j)] = float(RandomPoisson(settings_.Photons * s));
            } else {
                const double g = common::RandomGaussian();
                // Draws below -3 are clipped, so the noise only adds to the signal and averages
                // about three levels.
                v[size_t(j)] = float(s + level * std::max(0.0, g + 3.0));
            }
        }
    }
    return events;
}

QString TTestDataWriter::WriteFile(int n, const QString& name, const QString& fil,
                                   const std::vector<float>* signal) {
    const QString path = FilePath(n, name);
    std::unique_ptr<TFCSWrite> w = CreateTestFile(path, fil, channels_, settings_.Cytometer);
    w->WriteData(Events(signal));
    return path + QStringLiteral(".fcs");
}

QStringList TTestDataWriter::WriteAll(const std::vector<QStringList>& Mixtures) {
    QStringList written;
    int n = 0;
    // The no-dye file takes well 0 and the single stains take the next wells in dye order. A
    // missing dye name leaves the name part empty.
    written.append(WriteFile(n++, QStringLiteral("NoDye"), QString(), nullptr));
    for (size_t i = 0; i < signatures_.size(); ++i)
        written.append(WriteFile(n++, dyes_.value(qsizetype(i)), QString(), &signatures_[i]));
    for (const QStringList& texts : Mixtures) {
        const std::vector<float> w = MixtureWeights(texts);
        std::vector<float> mix(size_t(channels_.size()), 0.0f);
        // Weights pair with signatures in order, and the extra entries of the longer list are
        // ignored.
        for (size_t i = 0; i < signatures_.size() && i < w.size(); ++i)
            for (size_t j = 0; j < mix.size(); ++j)
                mix[j] = float(double(mix[j]) + double(w[i]) * double(signatures_[i][j]));
        // The mixture file is named after the first text of its column, and its $FIL lists the
        // weights as percentages.
        written.append(WriteFile(n++, texts.value(0), MixtureFil(w), &mix));
    }
    return written;
}

} // namespace lumora::fcs
