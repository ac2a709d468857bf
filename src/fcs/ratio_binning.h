#pragma once
// Comparing two readings of the same fluorescence signal, pulse area and photon count: per
// channel, the log10 of the area binned in steps of 0.01 against the log10 of area / photons.
// The medians per bin, per channel and over all channels ("Total"), show how the readings
// relate over the dynamic range.
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace lumora::fcs {

class TDataSet;
class TFCStream;

// The log10 ratios of one bin.
class TItem : public std::vector<double> {
public:
    double Mean() const;
    // The upper of the two middle values for an even count; 0 when empty.
    double Median() const;
    double Sum() const;
};

// Bin (log10 of the area, rounded to 0.01) -> the log10 ratios of its events.
class TRatio {
public:
    void Add(double Key, double Value) { items_[Key].push_back(Value); }
    // The bin whose median lies nearest to Y (the lowest bin on a tie); 0 when empty.
    double GetX(double Y) const;
    // X: the bins ascending; Y: the median of each.
    void SortItOut(std::vector<double>& X, std::vector<double>& Y) const;
    void Merge(const TRatio& Other);
    const std::map<double, TItem>& Items() const { return items_; }

private:
    std::map<double, TItem> items_;
};

struct TRatioCurve {
    QString Caption; // empty for a channel, "Total" for all channels together
    std::vector<double> X;
    std::vector<double> Y;
};

class TRatioBinning {
public:
    // Raises lumora::Error "Duplicate channel names are not allowed." for a name given twice.
    int AddChannel(const QString& Key);
    // One event of channel index: a = area, b = photons; left out unless both are positive and
    // the area lies between 1 and 10^7.5.
    void AddPoint(int index, float a, float b);
    // Forgets every channel and starts with a empty ratio tables.
    void Reset(int a);
    // One curve per channel in index order, then "Total"; sets the four reference values.
    std::vector<TRatioCurve> Curves();

    const QHash<QString, int>& ChannelNames() const { return ChannelNames_; }
    const std::vector<TRatio>& Ratios() const { return Ratios_; }
    // The "Total" curve at areas 10^5 and 10^6.
    double Area1 = 0, Area2 = 0, Ratio1 = 0, Ratio2 = 0;

private:
    QHash<QString, int> ChannelNames_;
    std::vector<TRatio> Ratios_;
};

// Pairs every photon-count parameter (name ending "-A-P" or "-AP") of the data set with its area
// parameter ("-A-A" or "-AA"), scatter channels left out, and bins their events.
TRatioBinning AreaPhotonBlender(const TDataSet& ds);

} // namespace lumora::fcs
