#include "Apoio.h"

#include "Plataforma.h"

#include <QDir>
#include <QFile>

PastaPrograma::PastaPrograma() {
    Plataforma::defineExecutavel(dir_.filePath(QStringLiteral("QuiloraVoda")));
    // The executable itself must exist for its version record.
    QFile::copy(QStringLiteral(QV_DIST "/QuiloraVoda"), dir_.filePath(QStringLiteral("QuiloraVoda")));
    QDir::setCurrent(dir_.path());
}

PastaPrograma::~PastaPrograma() {
    Plataforma::defineExecutavel({});
}

QString PastaPrograma::caminho(const QString &relativo) const {
    return relativo.isEmpty() ? dir_.path() : dir_.filePath(relativo);
}

void PastaPrograma::escreveIni(const QString &conteudo) const {
    QFile f(ini());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(conteudo.toUtf8());
}

QString PastaPrograma::leIni() const {
    QFile f(ini());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void PastaPrograma::instalaDriver(const QString &origem, const QString &versao) const {
    const QString nome = Plataforma::nomeDriver();
    if (versao.isEmpty()) {
        QFile::copy(origem, caminho(nome));
        return;
    }
    QFile::copy(origem, caminho(nome + QLatin1Char('.') + versao));
    QFile::link(nome + QLatin1Char('.') + versao, caminho(nome));
}

void PastaPrograma::copiaAjudas(const QStringList &arquivos) const {
    QDir().mkpath(caminho(QStringLiteral("HELP")));
    QDir origem(QStringLiteral(QV_DADOS "/HELP"));
    const QStringList lista =
        arquivos.isEmpty() ? origem.entryList({QStringLiteral("*.HLP")}, QDir::Files) : arquivos;
    for (const QString &a : lista)
        QFile::copy(origem.filePath(a), caminho(QStringLiteral("HELP/") + a));
}

QStringList linhas(const QString &texto) {
    QString t = texto;
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}
