// The reply to "cvarlist" read as rows of the server infos list: each variable's name and value,
// and the order in which the list shows them.
#pragma once

#include <QByteArray>
#include <QList>

namespace ConsoleVariables {

struct Row {
    QByteArray name;
    QByteArray value;
};

// The rows of a "cvarlist" reply, in the order of its lines; a row's position here is its
// insertion index. The first 10 characters are the reply's header, whatever the game. Each
// non-empty line holding a double quote gives a row: the value is the text between its first and
// second double quote (empty without a second), the name the last word before the first one.
// Lines without a double quote (the closing counts) and lines with nothing in front of it give
// none.
QList<Row> Parse(const QByteArray& reply);

} // namespace ConsoleVariables
