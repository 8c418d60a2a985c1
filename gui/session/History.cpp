/*
 * Keeps a list in entries_, newest first: Load fills it from stored entries, and Remember puts one
 * on top and reports its steps.
 */
#include "session/History.h"

#include "kestrun/core/CaseBlindOrder.h"

namespace {

bool BeginsWith(const QByteArray& text, const QByteArray& prefix) {
    return kestrun::core::beginsWithNoCase({text.constData(), std::size_t(text.size())},
                                           {prefix.constData(), std::size_t(prefix.size())});
}

} // namespace

History::Change History::Remember(const QByteArray& key, const QByteArray& entry) {
    Change change;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (BeginsWith(entries_[i], key)) {
            entries_.removeAt(i);
            change.removed = static_cast<int>(i);
            break;
        }
    }
    entries_.prepend(entry);
    // One entry came in, so one removal is enough: with a limit of 3, a fourth entry drops index
    // 3, unless an earlier one was taken out above.
    if (entries_.size() > limit_) {
        entries_.removeAt(limit_);
        change.dropped = true;
    }
    return change;
}

void History::Load(const QByteArray* entries, int count) {
    entries_.clear();
    for (int i = 0; i < count && i < limit_ && !entries[i].isEmpty(); ++i)
        entries_.append(entries[i]);
}
