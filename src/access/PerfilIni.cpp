#include "access/PerfilIni.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

namespace PerfilIni {

namespace {

// One line of the file, its end (CR LF, LF, CR or nothing on the last line) kept apart.
struct Linha {
    QByteArray texto;
    QByteArray fim;
};

QList<Linha> cortaLinhas(const QByteArray &t) {
    QList<Linha> l;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] != '\r' && t[i] != '\n')
            continue;
        qsizetype fim = i + (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n' ? 2 : 1);
        l.push_back({t.mid(inicio, i - inicio), t.mid(i, fim - i)});
        inicio = fim;
        i = fim - 1;
    }
    if (inicio < t.size())
        l.push_back({t.mid(inicio), {}});
    return l;
}

QByteArray semBrancos(const QByteArray &t) {
    qsizetype i = 0, f = t.size();
    while (i < f && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    while (f > i && (t[f - 1] == ' ' || t[f - 1] == '\t'))
        --f;
    return t.mid(i, f - i);
}

bool mesmoNome(const QByteArray &a, const QByteArray &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section named by a "[name]" line, or nothing for another line.
std::optional<QByteArray> nomeSecao(const QByteArray &linha) {
    QByteArray t = semBrancos(linha);
    if (t.startsWith("\xEF\xBB\xBF"))
        t = t.mid(3);
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype f = t.indexOf(']');
    return semBrancos(t.mid(1, f < 0 ? -1 : f - 1));
}

// Where the key's line is, or where a new line for it goes, in the first section with the given name.
struct Lugar {
    qsizetype secao = -1;  // line of the section's header; -1 when there is no such section
    qsizetype chave = -1;  // line of the key; -1 when the section lacks it
    qsizetype ultima = -1; // last line of the section that is not blank
};

Lugar procura(const QList<Linha> &linhas, const QByteArray &secao, const QByteArray &chave) {
    Lugar r;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const std::optional<QByteArray> s = nomeSecao(linhas[i].texto);
        if (s) {
            if (r.secao >= 0)
                break;
            if (mesmoNome(*s, secao))
                r.secao = r.ultima = i;
            continue;
        }
        if (r.secao < 0)
            continue;
        if (!semBrancos(linhas[i].texto).isEmpty())
            r.ultima = i;
        const qsizetype igual = linhas[i].texto.indexOf('=');
        if (igual > 0 && mesmoNome(semBrancos(linhas[i].texto.left(igual)), chave)) {
            r.chave = i;
            break;
        }
    }
    return r;
}

QByteArray fimDeLinha(const QList<Linha> &linhas) {
    for (const Linha &l : linhas)
        if (!l.fim.isEmpty())
            return l.fim;
#ifdef Q_OS_WIN
    return "\r\n";
#else
    return "\n";
#endif
}

} // namespace

std::optional<QByteArray> valor(const QByteArray &texto, const QByteArray &secao, const QByteArray &chave) {
    const QList<Linha> linhas = cortaLinhas(texto);
    const Lugar l = procura(linhas, secao, chave);
    if (l.chave < 0)
        return std::nullopt;
    const QByteArray &t = linhas[l.chave].texto;
    QByteArray v = semBrancos(t.mid(t.indexOf('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

QByteArray comValor(const QByteArray &texto, const QByteArray &secao, const QByteArray &chave,
                    const QByteArray &novo) {
    QList<Linha> linhas = cortaLinhas(texto);
    const Lugar l = procura(linhas, secao, chave);
    const QByteArray fim = fimDeLinha(linhas);
    if (l.chave >= 0) {
        // The key and the blanks after "=" stay as they were written.
        QByteArray &t = linhas[l.chave].texto;
        qsizetype inicio = t.indexOf('=') + 1;
        while (inicio < t.size() && (t[inicio] == ' ' || t[inicio] == '\t'))
            ++inicio;
        t = t.left(inicio) + novo;
    } else {
        // The line before the insertion must end, even when it was the file's last.
        auto termina = [&](qsizetype i) {
            if (i >= 0 && linhas[i].fim.isEmpty())
                linhas[i].fim = fim;
        };
        if (l.secao >= 0) {
            termina(l.ultima);
            linhas.insert(l.ultima + 1, {chave + '=' + novo, fim});
        } else {
            termina(linhas.size() - 1);
            if (!linhas.isEmpty() && !semBrancos(linhas.back().texto).isEmpty())
                linhas.push_back({{}, fim});
            linhas.push_back({'[' + secao + ']', fim});
            linhas.push_back({chave + '=' + novo, fim});
        }
    }
    QByteArray r;
    r.reserve(texto.size() + novo.size() + chave.size() + secao.size() + 8);
    for (const Linha &x : linhas)
        r += x.texto + x.fim;
    return r;
}

QString le(const QString &arquivo, const QByteArray &secao, const QByteArray &chave) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(valor(f.readAll(), secao, chave).value_or(QByteArray()));
}

bool grava(const QString &arquivo, const QByteArray &secao, const QByteArray &chave, const QString &novo,
           QString *erro) {
    QByteArray atual;
    QFile f(arquivo);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            if (erro)
                *erro = f.errorString();
            return false;
        }
        atual = f.readAll();
        f.close();
    }
    QSaveFile s(arquivo);
    if (!s.open(QIODevice::WriteOnly) || s.write(comValor(atual, secao, chave, novo.toLocal8Bit())) < 0 ||
        !s.commit()) {
        if (erro)
            *erro = s.errorString();
        return false;
    }
    return true;
}

} // namespace PerfilIni
