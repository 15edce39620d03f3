#include "UIntegrador.h"

#include "XmlDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

namespace UIntegrador {

namespace {

using Catalogo::FormaIntegrador;

QByteArray espacos(int n) {
    return QByteArray(n, ' ');
}

// Values are written so that the request stays well-formed whatever they hold.
QByteArray escapaTexto(const QByteArray &v) {
    return QByteArray::fromStdString(xmlutil::escapaTexto(std::string_view(v.constData(), size_t(v.size()))));
}

QByteArray cdata(const QByteArray &v) {
    QByteArray corpo = v;
    corpo.replace("]]>", "]]]]><![CDATA[>");
    return "<![CDATA[" + corpo + "]]>";
}

} // namespace

Estado &estado() {
    static Estado e;
    return e;
}

QByteArray falhaDiretorios() {
    return QByteArrayLiteral("Diret\xC3\xB3rios do Integrador n\xC3\xA3o est\xC3\xA3o presentes.\n\r"
                             "Verifique se o Integrador est\xC3\xA1 devidamente instalado.");
}

QString nomeArquivoRequisicao(const Catalogo::Operacao &op, const QString &identificador) {
    return QLatin1String(op.prefixo) + identificador + QStringLiteral(".xml");
}

QByteArray documentoRequisicao(const Catalogo::Operacao &op, const QString &identificador, int ns,
                               const std::vector<Argumento> &args) {
    const bool st = op.moldura == Catalogo::Moldura::Status;
    QList<QByteArray> l;
    l << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>"
      << "<Integrador>" << espacos(2) + "<Identificador>"
      << espacos(4) + "<Valor>" + escapaTexto(identificador.toUtf8()) + "</Valor>"
      << espacos(2) + "</Identificador>" << espacos(2) + "<Componente Nome=\"MF-e\">"
      << espacos(4) + "<Metodo Nome=\"" + op.metodo + "\">" << espacos(st ? 5 : 6) + "<Parametros>";
    auto bloco = [&](const QByteArray &nome, const char *comentario, const QByteArray &valor, bool primeiro) {
        l << espacos(8) + "<Parametro>";
        l << espacos(st && !primeiro ? 9 : 10) + "<Nome>" + nome + "</Nome>";
        l << espacos(st && primeiro ? 9 : 10) + comentario;
        l << espacos(st && primeiro ? 9 : 10) + "<Valor>" + valor + "</Valor>";
        l << espacos(8) + "</Parametro>";
    };
    bloco("numeroSessao", "<!--int-->", QByteArray::number(ns), true);
    for (size_t i = 0; i < op.parametros.size(); ++i) {
        const auto &p = op.parametros[i];
        const Argumento a = i < args.size() ? args[i] : Argumento{};
        switch (p.forma) {
        case FormaIntegrador::Inteiro:
            bloco(p.nomeIntegrador, "<!--int-->", QByteArray::number(a.numero), false);
            break;
        case FormaIntegrador::InteiroComoTexto:
            bloco(p.nomeIntegrador, "<!--string-->", QByteArray::number(a.numero), false);
            break;
        case FormaIntegrador::Texto:
            bloco(p.nomeIntegrador, "<!--string-->", escapaTexto(a.texto), false);
            break;
        case FormaIntegrador::Documento:
            bloco(p.nomeIntegrador, "<!--string-->", cdata(a.texto), false);
            break;
        }
    }
    if (op.comNrDocumento)
        bloco("nrDocumento", "<!--string-->", "01", false);
    l << espacos(6) + "</Parametros>" << espacos(4) + "</Metodo>" << espacos(st ? 3 : 2) + "</Componente>"
      << "</Integrador>";
    QByteArray r;
    for (const auto &x : l)
        r += x + "\r\n";
    return r;
}

QByteArray respostaOcupado(const Catalogo::Operacao &op, int ns) {
    QByteArray sessao = QByteArray::number(ns);
    if (ns >= 0)
        sessao = sessao.rightJustified(6, '0');
    else
        sessao = "-" + QByteArray::number(-static_cast<long long>(ns)).rightJustified(5, '0');
    QByteArray msg = "SAT em processamento. Tente novamente.";
    if (op.ocupadoComCCCC)
        msg = "0000|" + msg;
    return sessao + "|" + op.codigoOcupado + "|" + msg + "||";
}

namespace {

struct Lido {
    qint64 tamanho = -1;
    QDateTime alteracao;
    bool falhou = false;
    QDateTime quandoFalhou;
    QString motivo;
    long long id = -1;
    QByteArray erro, retorno, xml;
};

// Parsed reply files, shared by all calls of the process: a file that has not changed is not read again.
QHash<QString, Lido> &lidos() {
    static QHash<QString, Lido> h;
    return h;
}

long long comoInteiro(const std::string &s) {
    bool ok = false;
    long long v = QByteArray::fromStdString(s).trimmed().toLongLong(&ok, 10);
    return ok ? v : -1;
}

// Reads one reply file into 'l'. Returns false when it cannot be opened or parsed.
bool le(const QString &caminho, Lido &l) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        l.motivo = QStringLiteral("Não foi possível abrir o arquivo de retorno \"%1\": %2")
                       .arg(QDir::toNativeSeparators(caminho), f.errorString());
        return false;
    }
    if (f.size() > static_cast<qint64>(xmlutil::TamanhoMaximo)) {
        l.motivo =
            QStringLiteral("Arquivo de retorno \"%1\" grande demais.").arg(QDir::toNativeSeparators(caminho));
        return false;
    }
    QByteArray dados = f.readAll();
    f.close();
    xmlutil::ResultadoParse r;
    auto doc = xmlutil::Documento::deTexto(std::string_view(dados.constData(), size_t(dados.size())), &r,
                                           xmlutil::Modo::BytesOriginais);
    if (!doc.valido()) {
        l.motivo = QStringLiteral("Arquivo de retorno \"%1\" não é um XML válido: %2 (linha %3, posição %4)")
                       .arg(QDir::toNativeSeparators(caminho), QString::fromStdString(r.motivo))
                       .arg(r.linha)
                       .arg(r.coluna);
        return false;
    }
    try {
        l.erro = QByteArray::fromStdString(doc.textoPorCaminho({"Integrador", "Erro", "Valor"}));
        l.id = comoInteiro(doc.textoPorCaminho({"Integrador", "Identificador", "Valor"}));
        l.retorno = QByteArray::fromStdString(doc.textoPorCaminho({"Integrador", "Resposta", "retorno"}));
    } catch (const xmlutil::ErroXml &e) {
        // A file of the wrong shape is not a file still being written: it ends the call.
        throw ErroIntegrador(QStringLiteral("Arquivo de retorno \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(caminho), QString::fromStdString(e.what()))
                                 .toStdString());
    }
    l.xml = QByteArray::fromStdString(doc.serializa());
    return true;
}

} // namespace

Coletor::Coletor(const QString &pastaOutput, int identificador, std::atomic<bool> *cancelar)
    : pasta_(pastaOutput), identificador_(identificador), cancelar_(cancelar) {}

int Coletor::AguardaRetornoIntegrador() {
    Estado &e = estado();
    for (;;) {
        int r = passada(e);
        if (r >= 0)
            return r;
        QThread::msleep(IntervaloVarreduraMs);
    }
}

int Coletor::passada(Estado &e) {
    if (QDateTime::currentDateTime() >= e.PrazoRetorno || (cancelar_ && cancelar_->load()))
        return 2;
    QDir dir(pasta_);
    const QFileInfoList arquivos =
        dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (arquivos.isEmpty()) {
        QThread::msleep(IntervaloVarreduraMs);
        return 0;
    }
    auto &cache = lidos();
    QSet<QString> listados;
    for (const QFileInfo &fi : arquivos) {
        listados.insert(fi.absoluteFilePath());
        const QString caminho = fi.absoluteFilePath();
        const QDateTime agora = QDateTime::currentDateTime();
        const QDateTime alteracao = fi.lastModified();
        // A writer gets its pause: the file is read once it has been unchanged for PausaLeituraMs.
        if (alteracao.isValid() && alteracao.msecsTo(agora) < PausaLeituraMs &&
            alteracao <= agora.addSecs(60))
            continue;
        auto it = cache.find(caminho);
        if (it == cache.end() || it->tamanho != fi.size() || it->alteracao != alteracao ||
            (it->falhou && it->quandoFalhou.msecsTo(agora) >= PausaLeituraMs)) {
            bool jaFalhou =
                it != cache.end() && it->falhou && it->tamanho == fi.size() && it->alteracao == alteracao;
            Lido l;
            l.tamanho = fi.size();
            l.alteracao = alteracao;
            if (!le(caminho, l)) {
                QFileInfo depois(caminho);
                bool mudou =
                    !depois.exists() || depois.size() != l.tamanho || depois.lastModified() != alteracao;
                if (!depois.exists()) {
                    cache.remove(caminho);
                    continue;
                }
                if (jaFalhou && !mudou)
                    throw ErroIntegrador(l.motivo.toStdString());
                // Still being written, or first failure: look again on a later pass.
                l.falhou = true;
                l.quandoFalhou = QDateTime::currentDateTime();
                cache.insert(caminho, l);
                continue;
            }
            it = cache.insert(caminho, l);
        }
        if (it->falhou)
            continue;
        const Lido &l = *it;
        bool candidato = l.id == identificador_ || !l.erro.isEmpty();
        if (!candidato)
            continue;
        if (!l.erro.isEmpty()) {
            e.RetornoIntegrador = l.erro;
        } else {
            e.RetornoIntegrador = l.retorno;
            e.RespostaXmlIntegrador = l.xml;
        }
        if (!e.RetornoIntegrador.isEmpty()) {
            QFile::remove(caminho);
            cache.remove(caminho);
            return 1;
        }
    }
    // Forget files of this folder that are gone.
    const QString prefixo = dir.absolutePath() + QLatin1Char('/');
    for (auto it = cache.begin(); it != cache.end();) {
        if (it.key().startsWith(prefixo) && !listados.contains(it.key()))
            it = cache.erase(it);
        else
            ++it;
    }
    return -1; // a pass that gave nothing: the next one starts after a short sleep
}

QByteArray requisita(const Catalogo::Operacao &op, const QString &raiz, int ns,
                     const std::vector<Argumento> &args, std::atomic<bool> *cancelar) {
    Estado &e = estado();
    const QString ident = e.IdentificadorIntegrador;
    QFile f(QDir(raiz).filePath(QStringLiteral("Input/") + nomeArquivoRequisicao(op, ident)));
    const QByteArray doc = documentoRequisicao(op, ident, ns, args);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(doc) != doc.size() || !f.flush())
        return falhaDiretorios();
    f.close();
    if (f.error() != QFileDevice::NoError)
        return falhaDiretorios();

    e.PrazoRetorno = QDateTime::currentDateTime().addSecs(op.esperaMin * 60 + op.esperaSeg);
    bool ok = false;
    int id = ident.toInt(&ok, 10);
    if (!ok)
        throw ErroIntegrador(
            QStringLiteral("\"%1\" não é um número inteiro válido.").arg(ident).toStdString());
    Coletor c(QDir(raiz).filePath(QStringLiteral("Output")), id, cancelar);
    for (;;) {
        int r = c.AguardaRetornoIntegrador();
        if (r == 1)
            return e.RetornoIntegrador;
        if (r == 2)
            return respostaOcupado(op, ns);
    }
}

} // namespace UIntegrador
