#pragma once
// A string list (unsorted, in adding order) that refuses a string it already holds, compared
// exactly or ignoring the case of the ASCII letters. Each item may carry an object value.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace lumora::common {

class TUniqueList {
public:
    explicit TUniqueList(bool caseIndifferent = false) : FCaseIndifferent(caseIndifferent) {}

    // Appends s and returns its index, or returns -1 (adding nothing) when an equal item exists.
    int AddObject(const QString& s, const QVariant& object);
    int Add(const QString& s) { return AddObject(s, QVariant()); }
    // Adds every item in order; duplicates are dropped, the first one stays.
    void AddStrings(const TUniqueList& strings);
    void AddStrings(const QStringList& strings);

    bool CaseIndifferent() const { return FCaseIndifferent; }
    // Becoming case-indifferent drops the later of items that differ only in case.
    void SetCaseIndifferent(bool value);

    int Count() const { return static_cast<int>(FItems.size()); }
    const QString& Strings(int index) const { return FItems.at(static_cast<size_t>(index)).text; }
    const QVariant& Objects(int index) const {
        return FItems.at(static_cast<size_t>(index)).object;
    }
    QStringList ToStringList() const;
    void Clear() { FItems.clear(); }

private:
    struct Item {
        QString text;
        QVariant object;
    };
    bool Same(const QString& a, const QString& b) const;

    bool FCaseIndifferent;
    std::vector<Item> FItems;
};

} // namespace lumora::common
