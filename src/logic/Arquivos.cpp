/*
 * Wraps file access for the console: existence tests, whole-file reads with a three-way result and
 * a user-sentence variant built on it, a line-break rewrite, an XML load that reports read and
 * parse failures alike, and a write that goes through QSaveFile so it lands whole or not at all.
 * The kept-file helpers derive a folder and a prefixed name from one Saida value, and caminhoSaida
 * and ondeFicou both build on those two, so where a file is written and what the message says
 * always agree.
 */
#include "logic/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Arquivos {

bool existe(const QString &caminho) {
    // The empty test comes first so an empty path is never handed to QFileInfo.
    return !caminho.isEmpty() && QFileInfo(caminho).isFile();
}

QString nomeParte(const QString &caminho) {
    return QFileInfo(caminho).fileName();
}

Leitura le(const QString &caminho, QByteArray &dados) {
    // Cleared first so every failure path leaves 'dados' empty.
    dados.clear();
    if (!existe(caminho))
        return Leitura::NaoEncontrado;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return Leitura::Falhou;
    dados = f.readAll();
    // readAll can stop early on a read error; checking error() afterwards keeps a partial read
    // from being reported as Lido.
    if (f.error() != QFileDevice::NoError) {
        dados.clear();
        return Leitura::Falhou;
    }
    return Leitura::Lido;
}

std::optional<QByteArray> le(const QString &caminho, QString &erro) {
    QByteArray dados;
    switch (le(caminho, dados)) {
    case Leitura::NaoEncontrado:
        erro = QStringLiteral("Arquivo: %1 não foi encontrado!").arg(QDir::toNativeSeparators(caminho));
        return std::nullopt;
    case Leitura::Falhou:
        erro = QStringLiteral("Erro ao tentar acessar o arquivo: %1").arg(QDir::toNativeSeparators(caminho));
        return std::nullopt;
    case Leitura::Lido:
        break;
    }
    return dados;
}

std::filesystem::path caminhoNativo(const QString &caminho) {
    return std::filesystem::path(caminho.toStdU16String());
}

Leitura leLinhas(const QString &caminho, QByteArray &texto) {
    texto.clear();
    QByteArray dados;
    if (const Leitura l = le(caminho, dados); l != Leitura::Lido)
        return l;
    texto = emLinhas(dados);
    return Leitura::Lido;
}

QString motivoXml(const xmlutil::ResultadoParse &r) {
    QString m = QString::fromStdString(r.motivo);
    if (m.endsWith(QLatin1Char('.')))
        m.chop(1);
    return r.linha > 0 ? QStringLiteral("%1 (linha %2)").arg(m).arg(r.linha) : m;
}

QByteArray emLinhas(const QByteArray &dados) {
    QByteArray texto;
    // The extra size/16 bytes cover the two break bytes for lines of about 32 bytes on average; it
    // is only a hint, and append grows past it.
    texto.reserve(dados.size() + dados.size() / 16 + 2);
    qsizetype inicio = 0;
    const qsizetype n = dados.size();
    while (inicio < n) {
        // Trace for "a\r\nb": LF at 2, the CR before it is dropped, giving "a\n\r"; the last part
        // has no LF and runs to the end, giving "b\n\r".
        qsizetype fim = dados.indexOf('\n', inicio);
        const qsizetype proximo = fim < 0 ? n : fim + 1;
        if (fim < 0)
            fim = n;
        else if (fim > inicio && dados.at(fim - 1) == '\r')
            --fim;
        texto.append(dados.constData() + inicio, fim - inicio);
        texto.append("\n\r", 2);
        inicio = proximo;
    }
    return texto;
}

xmlutil::Documento leXml(const QString &caminho, QByteArray *dados, QString *erro) {
    // Cleared first so 'dados' only ever receives bytes that parsed.
    if (dados)
        dados->clear();
    QString motivo;
    const std::optional<QByteArray> lidos = le(caminho, motivo);
    if (!lidos) {
        if (erro)
            *erro = motivo;
        return {};
    }
    xmlutil::ResultadoParse r;
    xmlutil::Documento d =
        xmlutil::Documento::deTexto(std::string_view(lidos->constData(), size_t(lidos->size())), &r);
    if (!d.valido() && erro)
        *erro = QStringLiteral("O arquivo %1 não é um XML válido: %2.")
                    .arg(QDir::toNativeSeparators(caminho), motivoXml(r));
    if (dados && d.valido())
        *dados = *lidos;
    return d;
}

bool grava(const QString &caminho, const QByteArray &dados, QString *erro) {
    auto falha = [&](const QString &motivo) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.")
                        .arg(QDir::toNativeSeparators(caminho), motivo);
        return false;
    };
    const QFileInfo info(caminho);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath()))
        return falha(QStringLiteral("a pasta \"%1\" não pôde ser criada")
                         .arg(QDir::toNativeSeparators(info.absolutePath())));
    if (info.isDir())
        return falha(QStringLiteral("existe uma pasta com esse nome"));
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return falha(QStringLiteral("o arquivo não pôde ser criado (%1)").arg(f.errorString()));
    // A short write is cancelled so the temporary file is dropped and the existing target stays as
    // it was; the reason is read before cancelling.
    if (f.write(dados) != dados.size()) {
        const QString motivo = f.errorString();
        f.cancelWriting();
        return falha(QStringLiteral("a gravação falhou (%1)").arg(motivo));
    }
    // commit puts the new file in place; until it succeeds the target keeps its old contents.
    if (!f.commit())
        return falha(QStringLiteral("a gravação não pôde ser concluída (%1)").arg(f.errorString()));
    return true;
}

QString nomeSaida(Saida s, const QString &nome) {
    switch (s) {
    case Saida::Retorno:
        return QStringLiteral("Resp_") + nome;
    case Saida::RetornoCancelamento:
        return QStringLiteral("RespCanc_") + nome;
    case Saida::CFeCancGerado:
        return QStringLiteral("Canc_") + nome;
    case Saida::ParaCancelar:
        return QStringLiteral("C_") + nome;
    }
    // Reached only for a value outside the enum; the name then comes back unprefixed.
    return nome;
}

QString pastaSaida(Saida s) {
    switch (s) {
    case Saida::Retorno:
    case Saida::RetornoCancelamento:
        return QStringLiteral("Retornos");
    case Saida::CFeCancGerado:
        return QStringLiteral("Temp");
    case Saida::ParaCancelar:
        return QStringLiteral("Para_Cancelar");
    }
    return {};
}

QString caminhoSaida(const QString &pasta, Saida s, const QString &nome) {
    // Example: pasta "/dados/", CFeCancGerado and venda.xml give /dados/Temp/Canc_venda.xml;
    // filePath joins with one separator whether or not pasta ends in one.
    return QDir(pasta).filePath(pastaSaida(s) + QLatin1Char('/') + nomeSaida(s, nome));
}

QString pastaExibida(Saida s, const QString &pastaDados, const QString &pastaPrograma) {
    // cleanPath makes /dados and /dados/ compare equal.
    if (QDir::cleanPath(pastaDados) == QDir::cleanPath(pastaPrograma))
        return pastaSaida(s);
    return QDir::toNativeSeparators(QDir(pastaDados).filePath(pastaSaida(s)));
}

QString ondeFicou(Saida s, const QString &nome, const QString &pastaDados, const QString &pastaPrograma) {
    QString r = QStringLiteral(" na pasta ") + pastaExibida(s, pastaDados, pastaPrograma);
    // Example: Retorno with venda.xml, data folder equal to program folder, gives " na pasta
    // Retornos com nome: Resp_venda.xml".
    if (!nome.isEmpty())
        r += QStringLiteral(" com nome: ") + nomeSaida(s, nome);
    return r;
}

} // namespace Arquivos
