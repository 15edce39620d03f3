#include "UIntegrador.h"

#include "Plataforma.h"
#include "Texto.h"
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

QByteArray falhaPermissao(const QString &pastaInput) {
    return QStringLiteral("Sem permissão para gravar na pasta do Integrador \"%1\".\n\r"
                          "Verifique as permissões da pasta.")
        .arg(QDir::toNativeSeparators(pastaInput))
        .toUtf8();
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

ArquivoResposta leArquivoResposta(const QByteArray &dados, int identificador) {
    ArquivoResposta a;
    xmlutil::ResultadoParse r;
    auto doc = xmlutil::Documento::deTexto(std::string_view(dados.constData(), size_t(dados.size())), &r,
                                           xmlutil::Modo::BytesOriginais);
    if (!doc.valido()) {
        a.motivo = r.linha > 0
                       ? QStringLiteral("não é um XML válido: %1 (linha %2, posição %3)")
                             .arg(QString::fromStdString(r.motivo))
                             .arg(r.linha)
                             .arg(r.coluna)
                       : QStringLiteral("não é um XML válido: %1").arg(QString::fromStdString(r.motivo));
        return a;
    }
    std::string id;
    try {
        a.erro = QByteArray::fromStdString(doc.textoPorCaminho({"Integrador", "Erro", "Valor"}));
        id = doc.textoPorCaminho({"Integrador", "Identificador", "Valor"});
    } catch (const xmlutil::ErroXml &e) {
        a.motivo = QString::fromStdString(e.what());
        return a;
    }
    a.legivel = true;
    a.identificador = Texto::inteiro(QString::fromLatin1(id.data(), qsizetype(id.size())));
    // A reply that carries an error text answers whatever request is waiting.
    a.candidato = !a.erro.isEmpty() || a.identificador == identificador;
    if (!a.candidato || !a.erro.isEmpty())
        return a;
    try {
        a.retorno = QByteArray::fromStdString(doc.textoPorCaminho({"Integrador", "Resposta", "retorno"}));
    } catch (const xmlutil::ErroXml &e) {
        throw ErroIntegrador(e.what());
    }
    a.xml = QByteArray::fromStdString(doc.serializa());
    return a;
}

namespace {

// What the collection knows of a file of Output, as long as its size and time stay the same.
struct Visto {
    qint64 tamanho = -1;
    QDateTime alteracao;
    bool ilegivel = false;
    // A reply that answers no waiting request (its identifier, when it has one).
    std::optional<int> identificador;
    // Read as a candidate without a reply text: its XML, to be shown again without reading it again.
    std::optional<QByteArray> xmlSemRetorno;
    // An unreadable file: since when, why, and whether it stayed so after the writer's pause.
    QDateTime desde;
    QString motivo;
    bool confirmado = false;
};

// Shared by all calls of the process: a file that has not changed is not read again.
QHash<QString, Visto> &vistos() {
    static QHash<QString, Visto> h;
    return h;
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
    if (QDateTime::currentDateTime() >= e.PrazoRetorno || (cancelar_ && cancelar_->load())) {
        semResposta();
        return 2;
    }
    QDir dir(pasta_);
    const QFileInfoList arquivos =
        dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    auto &cache = vistos();
    const QString prefixo = dir.absolutePath() + QLatin1Char('/');
    QSet<QString> listados;
    for (const QFileInfo &fi : arquivos) {
        const QString caminho = fi.absoluteFilePath();
        listados.insert(caminho);
        const QDateTime alteracao = fi.lastModified();
        auto it = cache.find(caminho);
        const bool igual = it != cache.end() && it->tamanho == fi.size() && it->alteracao == alteracao;
        if (igual && it->ilegivel) {
            // A file that did not parse is read again once its writer has had its pause; if it still does
            // not, it is skipped until it changes.
            if (it->confirmado || it->desde.msecsTo(QDateTime::currentDateTime()) < PausaLeituraMs)
                continue;
        } else if (igual && it->identificador != identificador_) {
            continue;
        } else if (igual && it->xmlSemRetorno) {
            e.RetornoIntegrador.clear();
            e.RespostaXmlIntegrador = *it->xmlSemRetorno;
            continue;
        }
        Visto v;
        v.tamanho = fi.size();
        v.alteracao = alteracao;
        QByteArray dados;
        QString motivo;
        ArquivoResposta a;
        if (!Plataforma::leArquivoSemEscritores(caminho, static_cast<qint64>(xmlutil::TamanhoMaximo), dados,
                                                motivo)) {
            if (!QFileInfo::exists(caminho)) {
                cache.remove(caminho);
                continue;
            }
            a.motivo = QStringLiteral("não pôde ser lido: ") + motivo;
        } else {
            try {
                a = leArquivoResposta(dados, identificador_);
            } catch (const ErroIntegrador &er) {
                // It answers this request and cannot be read: that ends the call; the file stays.
                throw ErroIntegrador(QStringLiteral("Arquivo de retorno \"%1\": %2")
                                         .arg(QDir::toNativeSeparators(caminho), QString::fromUtf8(er.what()))
                                         .toStdString());
            }
        }
        if (!a.legivel) {
            v.ilegivel = true;
            v.motivo = a.motivo;
            v.confirmado = igual && it->ilegivel;
            v.desde = v.confirmado ? it->desde : QDateTime::currentDateTime();
            cache.insert(caminho, v);
            continue;
        }
        if (!a.candidato) {
            v.identificador = a.identificador;
            cache.insert(caminho, v);
            continue;
        }
        if (!a.erro.isEmpty()) {
            e.RetornoIntegrador = a.erro;
        } else {
            e.RetornoIntegrador = a.retorno;
            e.RespostaXmlIntegrador = a.xml;
        }
        if (!e.RetornoIntegrador.isEmpty()) {
            QFile::remove(caminho);
            cache.remove(caminho);
            return 1;
        }
        // Its own reply without a reply text: left where it is.
        v.identificador = a.identificador;
        v.xmlSemRetorno = a.xml;
        cache.insert(caminho, v);
    }
    // Forget files of this folder that are gone.
    for (auto it = cache.begin(); it != cache.end();) {
        if (it.key().startsWith(prefixo) && !listados.contains(it.key()))
            it = cache.erase(it);
        else
            ++it;
    }
    if (arquivos.isEmpty()) {
        QThread::msleep(IntervaloVarreduraMs);
        return 0;
    }
    return -1; // a pass that gave nothing: the next one starts after a short sleep
}

void Coletor::semResposta() const {
    // The wait ends without a reply. Files that could not be read may have held it: name them.
    const QString prefixo = QDir(pasta_).absolutePath() + QLatin1Char('/');
    QStringList ilegiveis;
    const auto &cache = vistos();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->ilegivel && it.key().startsWith(prefixo))
            ilegiveis << QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(it.key()), it->motivo);
    if (ilegiveis.isEmpty())
        return;
    ilegiveis.sort();
    throw ErroIntegrador(
        (QStringLiteral("Nenhuma resposta chegou no prazo. Arquivos de retorno que não puderam ser lidos "
                        "(continuam na pasta):\n") +
         ilegiveis.join(QLatin1Char('\n')))
            .toStdString());
}

QByteArray requisita(const Catalogo::Operacao &op, const QString &raiz, int ns,
                     const std::vector<Argumento> &args, std::atomic<bool> *cancelar) {
    Estado &e = estado();
    const QString ident = e.IdentificadorIntegrador;
    const QString entrada = QDir(raiz).filePath(QStringLiteral("Input"));
    switch (Plataforma::gravaArquivo(QDir(entrada).filePath(nomeArquivoRequisicao(op, ident)),
                                     documentoRequisicao(op, ident, ns, args))) {
    case Plataforma::FalhaGravacao::Nenhuma:
        break;
    case Plataforma::FalhaGravacao::SemPermissao:
        return falhaPermissao(entrada);
    default:
        return falhaDiretorios();
    }

    e.PrazoRetorno = QDateTime::currentDateTime().addSecs(op.esperaMin * 60 + op.esperaSeg);
    const std::optional<int> id = Texto::inteiro(ident);
    if (!id)
        throw ErroIntegrador(
            QStringLiteral("\"%1\" não é um número inteiro válido.").arg(ident).toStdString());
    Coletor c(QDir(raiz).filePath(QStringLiteral("Output")), *id, cancelar);
    for (;;) {
        int r = c.AguardaRetornoIntegrador();
        if (r == 1)
            return e.RetornoIntegrador;
        if (r == 2)
            return respostaOcupado(op, ns);
    }
}

} // namespace UIntegrador
