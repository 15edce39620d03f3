/*
 * Splits reply strings into fields and lines, and rewrites the line ends of returned documents.
 * cortaLinhas is the one line cutter: listaLinhas, comQuebrasCRLF and linhasExibicao all use it,
 * so the three agree on what a break is. listaCampos follows its own rules, because it keeps
 * quoted runs whole. linhasDesde counts breaks as listaLinhas does, but it does not build the line
 * list.
 */
#include "logic/Respostas.h"

#include "logic/Texto.h"

namespace Respostas {

// Example: "a\r\nb\n\nc\n" gives "a", "b", "" and "c"; the empty line between the two LFs stays,
// and the final LF adds nothing.
QList<QByteArray> cortaLinhas(const QByteArray &t) {
    QList<QByteArray> linhas;
    qsizetype inicio = 0;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = t.at(i);
        if (c != '\r' && c != '\n')
            continue;
        linhas.push_back(t.mid(inicio, i - inicio));
        // CR LF is one break, so the LF is skipped here rather than making an empty line.
        if (c == '\r' && i + 1 < n && t.at(i + 1) == '\n')
            ++i;
        inicio = i + 1;
    }
    // Only text after the last break makes one more line, so a trailing break adds no empty line.
    if (inicio < n)
        linhas.push_back(t.mid(inicio));
    return linhas;
}

QList<QByteArray> listaCampos(const QByteArray &resposta, qsizetype maximo) {
    QList<QByteArray> campos;
    QByteArray atual;
    char aspas = 0;
    for (const char c : resposta) {
        // The check runs before each character, so once 'maximo' fields are found the rest is
        // never walked; with 'maximo' 0 the result is empty.
        if (maximo >= 0 && campos.size() >= maximo)
            return campos;
        // Inside a quoted run, "|" and line breaks are kept as content; a quote that is never
        // closed takes the rest of the reply into one field.
        if (aspas) {
            atual.append(c);
            if (c == aspas)
                aspas = 0;
        } else if (c == '|' || c == '\r' || c == '\n') {
            // Empty pieces, as between "||" or at CR LF, add no field.
            if (!atual.isEmpty())
                campos.push_back(atual);
            atual.clear();
        } else {
            atual.append(c);
            if (c == '"' || c == '\'')
                aspas = c;
        }
    }
    if (!atual.isEmpty() && (maximo < 0 || campos.size() < maximo))
        campos.push_back(atual);
    return campos;
}

bool temCodigo(const QList<QByteArray> &campos, const char *codigo) {
    // For "123|10000|..." the fields are "123" and "10000", so field 1 holds the result code.
    return campos.size() > 1 && campos.at(1) == codigo;
}

QList<QByteArray> listaLinhas(const QByteArray &resposta) {
    QByteArray t = resposta;
    // After this, "|" and LF are the same break, and CR followed by "|" becomes CR LF, which is
    // one break.
    t.replace('|', '\n');
    return cortaLinhas(t);
}

QByteArray linhasDesde(const QByteArray &resposta, qsizetype primeira) {
    // Breaks as the line list counts them: "|" and LF alike, CR LF, CR.
    const qsizetype n = resposta.size();
    qsizetype i = 0;
    // i moves past 'primeira' breaks. Example: with "a|b|c" and 'primeira' 1, i stops after the
    // first "|" and the result is "bc". If the text ends first, the result is empty.
    for (qsizetype quebras = 0; quebras < primeira; ++i) {
        if (i >= n)
            return {};
        const char c = resposta.at(i);
        if (c == '|' || c == '\n')
            ++quebras;
        else if (c == '\r') {
            ++quebras;
            // "|" is a line feed here, so CR "|" is one break like CR LF.
            if (i + 1 < n && (resposta.at(i + 1) == '\n' || resposta.at(i + 1) == '|'))
                ++i;
        }
    }
    // The buffer is sized for the whole rest, then cut back to the bytes left once the separators
    // are dropped.
    QByteArray r(n - i, Qt::Uninitialized);
    char *para = r.data();
    qsizetype k = 0;
    for (const char *p = resposta.constData() + i, *fim = resposta.constData() + n; p < fim; ++p)
        if (*p != '|' && *p != '\r' && *p != '\n')
            para[k++] = *p;
    r.truncate(k);
    return r;
}

QByteArray deBase64(const QByteArray &texto) {
    // Qt's default decoding skips characters outside the alphabet.
    return QByteArray::fromBase64(texto, QByteArray::Base64Encoding);
}

QByteArray comQuebrasCRLF(const QByteArray &bytes) {
    QByteArray saida;
    // The reserve guesses the added CR LFs: about one per 32 bytes, plus one line.
    saida.reserve(bytes.size() + bytes.size() / 32 + 2);
    for (const QByteArray &l : cortaLinhas(bytes)) {
        saida.append(l);
        saida.append("\r\n");
    }
    return saida;
}

QStringList linhasExibicao(const QByteArray &bytes) {
    QStringList l;
    for (const QByteArray &b : cortaLinhas(bytes))
        l << Texto::paraExibicao(b);
    return l;
}

} // namespace Respostas
