#include "Plataforma.h"

#include "PerfilIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <utility>

#ifndef QV_VERSAO
#define QV_VERSAO "0.0.0"
#endif

namespace Plataforma {

namespace {
QString &executavelDefinido() {
    static QString s;
    return s;
}
} // namespace

QString defineExecutavel(const QString &caminho) {
    return std::exchange(executavelDefinido(), caminho);
}

QString caminhoExecutavel() {
    if (!executavelDefinido().isEmpty())
        return executavelDefinido();
    return QCoreApplication::applicationFilePath();
}

QString pastaPrograma() {
    QString p = QFileInfo(caminhoExecutavel()).absolutePath();
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString nomeDriver() {
#ifdef Q_OS_WIN
    return QStringLiteral("mfe.dll");
#else
    return QStringLiteral("libmfe.so");
#endif
}

void GetEXEVersionData(const QString &FileName, TEXEVersionData &dados) {
    dados = {};
    QFileInfo fi(FileName);
    if (!fi.exists() || !fi.isReadable())
        throw ErroPlataforma(
            QStringLiteral("Não foi possível ler o registro de versão de \"%1\": arquivo inacessível.")
                .arg(QDir::toNativeSeparators(FileName))
                .toStdString());
    if (fi.absoluteFilePath() == QFileInfo(caminhoExecutavel()).absoluteFilePath()) {
        dados.FileVersion = QStringLiteral(QV_VERSAO);
        dados.ProductVersion = dados.FileVersion;
        dados.ProductName = QStringLiteral("QuiloraVoda");
        return;
    }
    static const QRegularExpression sufixo(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
    auto m = sufixo.match(fi.canonicalFilePath());
    if (m.hasMatch())
        dados.FileVersion = m.captured(1);
}

QString pastaIntegrador(const QString &arquivoIni) {
    if (!arquivoIni.isEmpty()) {
        const QString p = PerfilIni::le(arquivoIni, "INTEGRADOR", "PASTA");
        if (!p.isEmpty())
            return QDir::cleanPath(p);
    }
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Integrador");
#else
    QString prefixo = qEnvironmentVariable("WINEPREFIX");
    if (prefixo.isEmpty())
        prefixo = QDir::homePath() + QStringLiteral("/.wine");
    return QDir::cleanPath(prefixo + QStringLiteral("/drive_c/Integrador"));
#endif
}

} // namespace Plataforma
