/*
 * Implements TUniqueList's adding, merging, case switch and export. Every addition goes through
 * AddObject, which compares against each held item with Same, so the current case mode decides
 * what counts as a duplicate.
 */
#include "common/unique_list.h"

#include "common/ascii_text.h"

namespace lumora::common {

bool TUniqueList::Same(const QString& a, const QString& b) const {
    return FCaseIndifferent ? AsciiSameText(a, b) : a == b;
}

int TUniqueList::AddObject(const QString& s, const QVariant& object) {
    // A linear scan: the lists built are short.
    for (const Item& item : FItems)
        if (Same(item.text, s))
            return -1;
    FItems.push_back({s, object});
    return static_cast<int>(FItems.size()) - 1;
}

void TUniqueList::AddStrings(const TUniqueList& strings) {
    if (&strings == this)
        return; // every item is already present
    for (const Item& item : strings.FItems)
        AddObject(item.text, item.object);
}

void TUniqueList::AddStrings(const QStringList& strings) {
    for (const QString& s : strings)
        AddObject(s, QVariant());
}

void TUniqueList::SetCaseIndifferent(bool value) {
    if (value == FCaseIndifferent)
        return;
    FCaseIndifferent = value;
    // Turning case-indifference on re-adds every item, in order, through a temporary case-exact
    // list, so only the first of "CD4" and "cd4" stays. Turning it off needs no rebuild, because
    // items that were distinct stay distinct.
    if (value && !FItems.empty()) {
        TUniqueList held(false);
        held.FItems = std::move(FItems);
        FItems.clear();
        AddStrings(held);
    }
}

QStringList TUniqueList::ToStringList() const {
    QStringList result;
    result.reserve(Count());
    for (const Item& item : FItems)
        result.append(item.text);
    return result;
}

} // namespace lumora::common
