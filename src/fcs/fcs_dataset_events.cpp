// Reading the events of a data set into its matrix: thinning, numbering, and a file whose
// events end early.
#include "common/error_log.h"
#include "fcs/event_decoder.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_stream.h"

#include <algorithm>

namespace lumora::fcs {

void TDataSet::LoadEvents(int32_t FirstCell, const QStringList& ParList) {
    const int32_t n = std::max(EventCount(), 0);
    const int pc = ParCountAfter();
    data.SetSize(0, 0, true);
    BeginData();
    const int64_t start = Offset + DataStart();
    // A segment that runs past the end of the file holds the events up to there.
    const int64_t end = std::max(start, std::min(Offset + DataStop() + 1, ParentSize));
    TFCStream& stream = *Parent;
    TDataCursor cur(
        [&stream](int64_t pos, char* buffer, int64_t count) {
            stream.SetPosition(pos);
            return stream.Read(buffer, count);
        },
        start, end);
    TEventDecoder dec(*Text, filePars_, compressed, notimplemented);
    DataIsOk = dec.Fast();

    const std::vector<int32_t> inds = Text->NamesToIndsBefore(ParList);
    std::vector<int32_t> sources(static_cast<size_t>(pc));
    for (int i = 0; i < pc; ++i)
        sources[size_t(i)] = inds.empty() ? i : size_t(i) < inds.size() ? inds[size_t(i)] : -1;
    dec.SetColumns(sources);

    // Room for the events the segment can hold, not more than $TOT states: a damaged count
    // cannot claim memory the file does not back. Events that take no bytes (data that cannot
    // be decoded) count one byte each for this.
    const int64_t room = std::min<int64_t>(
        n, dec.EventBits() > 0 ? (end - start) * 8 / dec.EventBits() : end - start);
    const int64_t count = dec.EventBits() > 0 ? n : room;
    auto rows = std::make_shared<common::SingleMatrix>(size_t(pc));
    for (common::SingleVector& r : *rows)
        r.reserve(size_t(room));
    std::vector<int32_t> ids;
    ids.reserve(size_t(room));
    const auto progress = [this](int64_t before) {
        if (OnProgress && ParentSize > 0) {
            try {
                OnProgress(float(double(before) / double(ParentSize)));
            } catch (...) {
            }
        }
    };

    const int32_t decimate = Text->Decimate();
    try {
        if (dec.Fast() && decimate == 0) {
            EventSize = int32_t(dec.EventBytes());
            const int64_t perBlock = dec.BlockEvents();
            int64_t k = 0;
            while (k < count) {
                const int64_t m =
                    std::min({perBlock, count - k, cur.Available() / dec.EventBytes()});
                const int64_t before = cur.Position();
                const uint8_t* p = cur.Take(std::max<int64_t>(m, 1) * dec.EventBytes());
                dec.DecodeBlock(p, size_t(m), *rows);
                for (int64_t e = 0; e < m; ++e)
                    ids.push_back(FirstCell + int32_t(k + e));
                k += m;
                progress(before);
            }
        } else {
            const size_t width = dec.Width();
            std::vector<float> row(width);
            int32_t counter = FirstCell;
            const int64_t keep = -int64_t(decimate);
            int64_t acc = 0;
            for (int64_t k = 0; k < count; ++k) {
                const int64_t before = cur.Position();
                dec.Event(cur, row.data());
                EventSize = int32_t(cur.Position() - before);
                progress(before);
                for (int i = 0; i < pc; ++i) {
                    const int32_t from = sources[size_t(i)];
                    (*rows)[size_t(i)].push_back(from >= 0 && size_t(from) < width
                                                     ? TEventDecoder::Stored(row[size_t(from)])
                                                     : 0.0f);
                }
                ids.push_back(counter);
                if (decimate >= 0) {
                    cur.Skip(int64_t(decimate) * EventSize);
                    counter += decimate + 1;
                } else {
                    ++counter;
                }
                if (decimate < 0 && keep < Text->OriginalTotal) {
                    for (;;) {
                        acc += keep;
                        if (acc >= Text->OriginalTotal)
                            break;
                        cur.Skip(EventSize);
                        ++counter;
                    }
                    acc -= Text->OriginalTotal;
                }
            }
        }
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("Bad FCS File"));
    }
    // A file whose events end early keeps the events read before the end.
    if (int64_t(ids.size()) < n)
        SetEventCount(int32_t(ids.size()));
    data.SetMat(rows);
    data.IDs = std::move(ids);
}

} // namespace lumora::fcs
