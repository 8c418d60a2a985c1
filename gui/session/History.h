// A history list as the window keeps its servers and commands: newest first, at most a fixed
// number of entries, and an entry used again comes back to the top instead of filling the list.
#pragma once

#include <QByteArray>
#include <QList>

class History {
public:
    explicit History(int limit) : limit_(limit) {}

    // What Remember did, so that a list on screen can follow with the same steps: the index of
    // the earlier entry it took out (-1: none), then the new entry at index 0, then whether the
    // entry at index Limit() fell out.
    struct Change {
        int removed = -1;
        bool dropped = false;
    };

    // Takes out the first entry that begins with `key`, letters compared without regard to case,
    // puts `entry` on top and keeps at most Limit() entries.
    Change Remember(const QByteArray& key, const QByteArray& entry);

    // The entries up to the first empty one, at most Limit().
    void Load(const QByteArray* entries, int count);

    const QList<QByteArray>& Entries() const { return entries_; }
    int Limit() const { return limit_; }

private:
    int limit_;
    QList<QByteArray> entries_;
};
