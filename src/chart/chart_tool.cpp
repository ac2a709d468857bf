/*
 * Holds the parts shared by all chart tools, and the list that keeps them. TKwTool adds a vertex
 * size and ValRect, the box spanned by its four value bounds. TKwToolList stores raw pointers.
 * When it owns them, it frees a removed tool through OnFree or deletes it directly, and OnRemove
 * sees each single removal first.
 */
#include "chart/chart_tool.h"

#include <algorithm>

namespace lumora::chart {

TKwTool::TKwTool(ChartCore* aChart) : TKwCommon(aChart) {
    // Inside the constructor this call reaches TKwTool::SetVertexSize, never a derived override.
    SetVertexSize(10);
}

QRectF TKwTool::ValRect() const {
    // The minimum corner comes first, so in value space the rectangle has non-negative size
    // whenever each Max bound is at least its Min.
    return QRectF(QPointF(MinXVal(), MinYVal()), QPointF(MaxXVal(), MaxYVal()));
}

TKwToolList::~TKwToolList() {
    // Deletes directly, so the list's own end calls neither OnRemove nor OnFree.
    if (owns_)
        for (TKwTool* tool : items_)
            delete tool;
}

void TKwToolList::Add(std::unique_ptr<TKwTool> tool) {
    if (owns_)
        items_.push_back(tool.release());
    else
        items_.push_back(tool.get()); // the caller keeps it
}

void TKwToolList::AddRef(TKwTool* tool) {
    if (!owns_)
        items_.push_back(tool);
}

void TKwToolList::Insert(int i, TKwTool* tool) {
    // The index is clamped to 0..Count, so an out-of-range index prepends or appends. An owning
    // list ignores this call, as it does AddRef.
    if (!owns_)
        items_.insert(items_.begin() + std::clamp(i, 0, Count()), tool);
}

int TKwToolList::IndexOf(const TKwTool* tool) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == tool)
            return int(i);
    return -1;
}

int TKwToolList::IndexOfObject(const void* obj) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->anObject == obj)
            return int(i);
    return -1;
}

void TKwToolList::DeleteByObject(const void* obj) {
    // Runs backwards so that erasing an item does not shift the ones still to be visited.
    for (int i = Count() - 1; i >= 0; --i)
        if ((*this)[i]->anObject == obj)
            Delete(i);
}

void TKwToolList::Delete(int i) {
    // This also absorbs the -1 from IndexOf, so Remove of a tool that is not in the list does
    // nothing.
    if (i < 0 || i >= Count())
        return;
    TKwTool* tool = items_[size_t(i)];
    // OnRemove runs while the tool is still in the list.
    if (OnRemove)
        OnRemove(tool);
    items_.erase(items_.begin() + i);
    if (owns_)
        Free(tool);
}

void TKwToolList::Free(TKwTool* tool) {
    // With OnFree set, the handler receives ownership and decides when the tool is deleted.
    // Otherwise the unique_ptr deletes it on return.
    std::unique_ptr<TKwTool> owned(tool);
    if (OnFree)
        OnFree(std::move(owned));
}

void TKwToolList::Remove(const TKwTool* tool) {
    Delete(IndexOf(tool));
}

std::unique_ptr<TKwTool> TKwToolList::Extract(const TKwTool* tool) {
    const int i = IndexOf(tool);
    if (i < 0)
        return nullptr;
    TKwTool* found = items_[size_t(i)];
    if (OnRemove)
        OnRemove(found);
    items_.erase(items_.begin() + i);
    // The tool is never freed here or passed to OnFree. Only an owning list hands ownership back
    // to the caller.
    return owns_ ? std::unique_ptr<TKwTool>(found) : nullptr;
}

void TKwToolList::Clear() {
    if (OnBeforeClear)
        OnBeforeClear(this);
    // The list is emptied before any tool is freed, so OnFree handlers see an empty list. OnRemove
    // is not called here.
    std::vector<TKwTool*> gone;
    gone.swap(items_);
    if (owns_)
        for (TKwTool* tool : gone)
            Free(tool);
}

} // namespace lumora::chart
