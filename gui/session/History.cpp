#include "session/History.h"

namespace {

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool BeginsWith(const QByteArray& text, const QByteArray& prefix) {
    if (prefix.size() > text.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (Fold(text[i]) != Fold(prefix[i]))
            return false;
    }
    return true;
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
