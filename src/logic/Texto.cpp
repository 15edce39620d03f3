/*
 * Converts between the window's text and the device's bytes in a way that depends on the platform,
 * decodes reply bytes for display, and reshapes text for memos. umaLinha turns line breaks into
 * line separators, and paraMemo then cuts overlong lines, treating those separators as line ends.
 * aparado trims text and inteiro parses the console's integer syntax. The functions keep no state
 * and can be called in any order.
 */
#include "logic/Texto.h"

#include <QStringDecoder>
#include <algorithm>
#include <limits>

namespace Texto {

QByteArray paraBytes(const QString &texto) {
#ifdef Q_OS_WIN
    return texto.toLocal8Bit();
#else
    return texto.toUtf8();
#endif
}

QString deBytes(const QByteArray &bytes) {
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(bytes);
#else
    return QString::fromUtf8(bytes);
#endif
}

QString paraExibicao(const QByteArray &bytes) {
    // A stateless decoder handles each call's bytes on their own, so no partial sequence is
    // carried into a later call.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return d.decode(bytes);
}

QString aparado(const QString &texto) {
    // The two indices close in from both ends. Text made only of such characters ends with i equal
    // to f and gives an empty result. For example, " \tab\r" gives "ab".
    qsizetype i = 0, f = texto.size();
    while (i < f && texto.at(i).unicode() <= 0x20)
        ++i;
    while (f > i && texto.at(f - 1).unicode() <= 0x20)
        --f;
    return texto.mid(i, f - i);
}

QString umaLinha(const QString &texto) {
    const qsizetype n = texto.size();
    const QChar *de = texto.constData();
    // Text with no break is returned unchanged, without building a copy.
    if (std::none_of(de, de + n, [](QChar c) { return c == u'\r' || c == u'\n'; }))
        return texto;
    // Written straight into the buffer: this runs over whole replies of several megabytes.
    QString r(n, Qt::Uninitialized);
    // Each break becomes one character, and a pair becomes one too, so n slots always suffice;
    // truncate drops the unused tail.
    QChar *para = r.data();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = de[i];
        if (c != u'\r' && c != u'\n') {
            para[k++] = c;
            continue;
        }
        // A CR LF or LF CR pair is one break.
        const char16_t par = c == u'\r' ? u'\n' : u'\r';
        // For example, "a\r\nb" gives 'a', U+2028, 'b'. "a\n\nb" gives two separators, because LF
        // is not the partner of LF.
        if (i + 1 < n && de[i + 1] == par)
            ++i;
        para[k++] = QChar::LineSeparator;
    }
    r.truncate(k);
    return r;
}

namespace {
// Where the memo starts a new line of layout: a break between blocks, or a separator inside one.
bool fimDeLinha(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator;
}
} // namespace

QString paraMemo(const QString &texto) {
    const qsizetype n = texto.size();
    // Text no longer than the limit cannot hold an overlong line.
    if (n <= LinhaMaximaMemo)
        return texto;
    const QChar *de = texto.constData();
    // At most one LF is inserted per LinhaMaximaMemo input characters, plus one spare slot.
    QString r(n + n / LinhaMaximaMemo + 1, Qt::Uninitialized);
    QChar *para = r.data();
    qsizetype k = 0, coluna = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = de[i];
        if (fimDeLinha(c)) {
            coluna = 0;
        } else {
            // The break goes before the character that would be column 8193, but never between a
            // surrogate pair, so such a line may hold 8193 code units. For example, 20000
            // characters with no break get LFs after 8192 and after 16384.
            if (coluna >= LinhaMaximaMemo && !c.isLowSurrogate()) {
                para[k++] = u'\n';
                coluna = 0;
            }
            ++coluna;
        }
        para[k++] = c;
    }
    r.truncate(k);
    return r;
}

std::optional<int> inteiro(const QString &texto) {
    qsizetype i = 0;
    const qsizetype n = texto.size();
    // Only spaces are skipped; a leading tab makes the text fail.
    while (i < n && texto.at(i) == QLatin1Char(' '))
        ++i;
    bool negativo = false;
    if (i < n && (texto.at(i) == QLatin1Char('-') || texto.at(i) == QLatin1Char('+')))
        negativo = texto.at(i++) == QLatin1Char('-');
    int base = 10;
    if (i < n && (texto.at(i) == QLatin1Char('$') || texto.at(i) == QLatin1Char('x') ||
                  texto.at(i) == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && texto.at(i) == QLatin1Char('0') &&
               (texto.at(i + 1) == QLatin1Char('x') || texto.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Empty text, or text that is only spaces, a sign or a prefix, gives no value; "0x" alone
    // fails here too.
    if (i == n)
        return std::nullopt;
    // Accumulate the magnitude; the negative limit is one larger than the positive one.
    const long long limite =
        negativo ? -static_cast<long long>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    long long v = 0;
    for (; i < n; ++i) {
        const char16_t c = texto.at(i).unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return std::nullopt;
        v = v * base + d;
        // The check after each digit keeps v at or below 2147483648, so v * 16 + 15 cannot
        // overflow long long. "-2147483648" equals the negative limit and passes, while
        // "2147483648" fails.
        if (v > limite)
            return std::nullopt;
    }
    return static_cast<int>(negativo ? -v : v);
}

} // namespace Texto
