// Readable Qt values in test failures.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <ostream>

// Googletest uses these overloads to print a QString in a failed assertion, quoted and converted
// with toStdString.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

// Byte arrays are quoted the same way.
inline void PrintTo(const QByteArray &b, std::ostream *os) {
    *os << '"' << b.toStdString() << '"';
}

// A size prints as width x height, for example 640x480.
inline void PrintTo(const QSize &s, std::ostream *os) {
    *os << s.width() << 'x' << s.height();
}
