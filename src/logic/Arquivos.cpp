#include "logic/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Arquivos {

bool existe(const QString &caminho) {
    return !caminho.isEmpty() && QFileInfo(caminho).isFile();
}

QString nomeParte(const QString &caminho) {
    return QFileInfo(caminho).fileName();
}

Leitura le(const QString &caminho, QByteArray &dados) {
    dados.clear();
    if (!existe(caminho))
        return Leitura::NaoEncontrado;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return Leitura::Falhou;
    dados = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        dados.clear();
        return Leitura::Falhou;
    }
    return Leitura::Lido;
}

std::filesystem::path caminhoNativo(const QString &caminho) {
    return std::filesystem::path(caminho.toStdU16String());
}

Leitura leLinhas(const QString &caminho, QByteArray &texto) {
    texto.clear();
    QByteArray dados;
    if (const Leitura l = le(caminho, dados); l != Leitura::Lido)
        return l;
    texto.reserve(dados.size() + dados.size() / 16 + 2);
    qsizetype inicio = 0;
    const qsizetype n = dados.size();
    while (inicio < n) {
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
    return Leitura::Lido;
}

bool grava(const QString &caminho, const QByteArray &dados, QString *erro) {
    auto falha = [&](const QString &motivo) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.")
                        .arg(QDir::toNativeSeparators(caminho), motivo);
        return false;
    };
    const QFileInfo info(caminho);
    if (!QDir().mkpath(info.absolutePath()))
        return falha(QStringLiteral("a pasta \"%1\" não pôde ser criada")
                         .arg(QDir::toNativeSeparators(info.absolutePath())));
    if (info.isDir())
        return falha(QStringLiteral("existe uma pasta com esse nome"));
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return falha(QStringLiteral("o arquivo não pôde ser criado (%1)").arg(f.errorString()));
    if (f.write(dados) != dados.size()) {
        const QString motivo = f.errorString();
        f.cancelWriting();
        return falha(QStringLiteral("a gravação falhou (%1)").arg(motivo));
    }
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
    return QDir(pasta).filePath(pastaSaida(s) + QLatin1Char('/') + nomeSaida(s, nome));
}

QString pastaExibida(Saida s, const QString &pastaDados, const QString &pastaPrograma) {
    if (QDir::cleanPath(pastaDados) == QDir::cleanPath(pastaPrograma))
        return pastaSaida(s);
    return QDir::toNativeSeparators(QDir(pastaDados).filePath(pastaSaida(s)));
}

} // namespace Arquivos
