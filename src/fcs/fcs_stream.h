#pragma once
// An FCS file or stream: every data set in it, chained by $NEXTDATA, plus the read primitives
// the data sets decode with.
#include "common/progress.h"
#include "fcs/ratio_binning.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumora::fcs {

class TDataSet;

class TFCStream {
public:
    // Opens the file itself. A missing file, an unreadable one or one that is not FCS sets
    // badfile; the reason goes to the system log. Never raises.
    TFCStream(const QString& Filename, const QStringList& ParList = {}, int32_t aDecimate = 0,
              bool LoadData = true, common::TOnProgress2 Progress = {}, int32_t FirstCell = 0);
    // Reads from a stream the caller keeps open. An unreadable first data set raises; a later
    // data set of the chain that cannot be read ends the chain.
    TFCStream(QIODevice& stream, const QString& Filename, const QStringList& ParList = {},
              int32_t aDecimate = 0, bool LoadData = true, common::TOnProgress2 Progress = {},
              int32_t FirstCell = 0);
    ~TFCStream();
    TFCStream(const TFCStream&) = delete;
    TFCStream& operator=(const TFCStream&) = delete;

    int Count() const { return int(dataset.size()); }
    QString Version(int n) const;
    int ParCount() const;
    QString ParName(int n) const;
    QString ParStain(int n) const;
    QString ParName_Stain(int n) const;

    int64_t Position() const;
    void SetPosition(int64_t value);
    int64_t Size() const;

    // Read primitives; every one but ReadUB ends a started bit sequence.
    int64_t Read(char* buffer, int64_t Count);
    int64_t Read(std::vector<double>& Buffer);
    int64_t Read(std::vector<float>& Buffer);
    QByteArray ReadStr(int len);
    // len bytes of text (at most 255), outer blanks removed; empty reads 0. ReadInt raises
    // lumora::Error for text that is not an integer, ReadFloat for text that is not a number.
    int64_t ReadInt(int len);
    double ReadFloat(int len);
    // Writes every data set to a new file fname, whole or not at all; nothing when badfile is
    // set. Raises lumora::Error when the file cannot be written.
    void SaveAs(const QString& fname);

    // Area against photon count of the first data set (its events must be loaded).
    TRatioBinning AreaPhotonBlender() const;

    // An unsigned number of bits (0..32) bits, most significant bit first.
    uint32_t ReadUB(int bits);

    bool badfile = false;
    QString fname;
    // Data sets in file order. A caller that keeps one beyond this object moves it out.
    std::vector<std::unique_ptr<TDataSet>> dataset;

private:
    void ReadAll(const QStringList& ParList, int32_t aDecimate, bool LoadData,
                 const common::TOnProgress2& Progress, int32_t FirstCell);
    int ReadBit();

    QIODevice* fstream = nullptr;
    std::unique_ptr<QIODevice> owned_;
    int bitnum = 0;
};

} // namespace lumora::fcs
