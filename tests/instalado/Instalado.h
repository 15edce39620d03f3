// Support of the tests of an installed console: read-only folders, folder listings, programs run to their
// end.
#pragma once

#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStringList>

// A folder and everything in it without write permission for the life of the guard.
class SomenteLeitura {
public:
    explicit SomenteLeitura(const QString &pasta) {
        QStringList caminhos{pasta};
        QDirIterator it(pasta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString c = it.next();
            if (!it.fileInfo().isSymLink())
                caminhos << c;
        }
        const auto escrita = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
        for (const QString &c : caminhos) {
            antes_.append({c, QFile::permissions(c)});
            QFile::setPermissions(c, QFile::permissions(c) & ~escrita);
        }
    }
    ~SomenteLeitura() {
        for (const auto &[c, p] : antes_)
            QFile::setPermissions(c, p);
    }
    SomenteLeitura(const SomenteLeitura &) = delete;
    SomenteLeitura &operator=(const SomenteLeitura &) = delete;

private:
    QList<QPair<QString, QFile::Permissions>> antes_;
};

// What the folder holds, as paths relative to it, sorted.
inline QStringList conteudo(const QString &pasta) {
    QStringList r;
    QDirIterator it(pasta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        r << QDir(pasta).relativeFilePath(it.next());
    r.sort();
    return r;
}

// Runs a program to its end, within 'limiteMs': its exit code (-1 when it did not start or end in time),
// its standard output and error together in 'saida'; in the folder 'pasta' when one is given.
inline int executa(const QString &programa, const QStringList &argumentos, QString *saida = nullptr,
                   int limiteMs = 120000, const QString &pasta = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!pasta.isEmpty())
        p.setWorkingDirectory(pasta);
    p.start(programa, argumentos);
    const bool terminou = p.waitForFinished(limiteMs);
    if (saida)
        *saida = QString::fromUtf8(p.readAll());
    if (!terminou) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
