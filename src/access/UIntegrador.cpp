/*
 * Talks to the Integrador through files. requisita writes a request document into raiz/Input; a
 * Coletor then polls raiz/Output until one of three things happens: a reply carrying the request's
 * identifier (or any error text) is taken, the deadline passes, or cancelar is set. The client's
 * vistos_ cache is shared by every Coletor built on it. It records each file's size and
 * modification time, so unchanged files are neither re-read between passes nor between requests.
 * On time-out or cancel the caller gets a busy reply made up in the operation's reply format.
 */
#include "access/UIntegrador.h"

#include "access/DocumentoIntegrador.h"
#include "access/Plataforma.h"
#include "logic/Texto.h"
#include "xmlutil/XmlDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

namespace UIntegrador {

namespace {

// Values are written so that the request stays well-formed whatever they hold.
QByteArray escapaTexto(const QByteArray &v) {
    return QByteArray::fromStdString(xmlutil::escapaTexto(std::string_view(v.constData(), size_t(v.size()))));
}

// The inside of a CDATA section: a "]]>" in the value closes the section and opens another.
QByteArray dentroDeCdata(const QByteArray &v) {
    QByteArray corpo = v;
    // Example: "a]]>b" becomes "a]]]]><![CDATA[>b". The first section ends after "a]]" and the
    // next one starts with ">b", so the parsed value is unchanged.
    return corpo.replace("]]>", "]]]]><![CDATA[>");
}

QByteArray valorRequisicao(const Catalogo::Operacao &op, const DocumentoIntegrador::Linha &l,
                           const QString &identificador, int ns, const std::vector<Argumento> &args) {
    if (!l.fixo.isEmpty())
        return l.fixo.toLatin1();
    if (l.indice == DocumentoIntegrador::Identificador)
        return escapaTexto(identificador.toUtf8());
    if (l.indice == DocumentoIntegrador::Sessao)
        return QByteArray::number(ns);
    // Any other indice is a parameter slot counted from Parametro(0). A missing argument reads as
    // a default Argumento, but op.parametros.at(i) throws std::out_of_range if the operation has
    // no such parameter.
    const size_t i = size_t(l.indice - DocumentoIntegrador::Parametro(0));
    const Argumento a = i < args.size() ? args[i] : Argumento{};
    switch (op.parametros.at(i).forma) {
    case Catalogo::FormaIntegrador::Inteiro:
    case Catalogo::FormaIntegrador::InteiroComoTexto:
        return QByteArray::number(a.numero);
    case Catalogo::FormaIntegrador::Texto:
        return escapaTexto(a.texto);
    case Catalogo::FormaIntegrador::Documento:
        return dentroDeCdata(a.texto);
    }
    return {};
}

} // namespace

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
    QByteArray r;
    // Each line is its indent in spaces followed by its text. Value lines add the computed value
    // and their closing text. Every line, the last included, ends in CR LF.
    for (const auto &l : DocumentoIntegrador::linhas(op, true)) {
        r += QByteArray(l.recuo, ' ') + l.texto.toLatin1();
        if (l.valor)
            r += valorRequisicao(op, l, identificador, ns, args) + l.fim.toLatin1();
        r += "\r\n";
    }
    return r;
}

QByteArray respostaOcupado(const Catalogo::Operacao &op, int ns) {
    QByteArray sessao = QByteArray::number(ns);
    // Example: 42 gives "000042", -7 gives "-00007", and 1234567 stays whole because
    // rightJustified does not truncate. Widening to long long keeps the negation from overflowing
    // for INT_MIN.
    if (ns >= 0)
        sessao = sessao.rightJustified(6, '0');
    else
        sessao = "-" + QByteArray::number(-static_cast<long long>(ns)).rightJustified(5, '0');
    QByteArray msg = "SAT em processamento. Tente novamente.";
    if (op.ocupadoComCCCC)
        msg = "0000|" + msg;
    // Shape: session, busy code, message (with "0000|" in front when ocupadoComCCCC), then two
    // empty trailing fields.
    return sessao + "|" + op.codigoOcupado + "|" + msg + "||";
}

std::chrono::seconds tempoEspera(const Catalogo::Operacao &op) {
    // Example: esperaMin 2 and esperaSeg 30 give 150 seconds.
    return std::chrono::seconds(op.esperaMin * 60 + op.esperaSeg);
}

ArquivoResposta leArquivoResposta(const QByteArray &dados, int identificador) {
    ArquivoResposta a;
    xmlutil::ResultadoParse r;
    auto doc = xmlutil::Documento::deTexto(std::string_view(dados.constData(), size_t(dados.size())), &r,
                                           xmlutil::Modo::BytesOriginais);
    if (!doc.valido()) {
        // The position is included only when the parser reported a line.
        a.motivo = r.linha > 0
                       ? QStringLiteral("não é um XML válido: %1 (linha %2, posição %3)")
                             .arg(QString::fromStdString(r.motivo))
                             .arg(r.linha)
                             .arg(r.coluna)
                       : QStringLiteral("não é um XML válido: %1").arg(QString::fromStdString(r.motivo));
        return a;
    }
    std::string id;
    // If the error text or identifier cannot be read, legivel stays false, so the collector treats
    // the file as possibly half-written instead of ending the wait.
    try {
        a.erro = QByteArray::fromStdString(doc.textoPorCaminho({"Integrador", "Erro", "Valor"}));
        id = doc.textoPorCaminho({"Integrador", "Identificador", "Valor"});
    } catch (const xmlutil::ErroXml &e) {
        a.motivo = QString::fromStdString(e.what());
        return a;
    }
    a.legivel = true;
    // A non-numeric identifier yields an empty optional, which never equals the waiting
    // identifier.
    a.identificador = Texto::inteiro(QString::fromLatin1(id.data(), qsizetype(id.size())));
    // A reply that carries an error text answers whatever request is waiting.
    a.candidato = !a.erro.isEmpty() || a.identificador == identificador;
    // Non-candidates and error replies stop here, with retorno and xml left empty.
    if (!a.candidato || !a.erro.isEmpty())
        return a;
    try {
        // Once the file is known to answer this request, an unreadable retorno is no longer
        // treated as a possibly partial write: it becomes ErroIntegrador and ends the request.
        a.retorno = QByteArray::fromStdString(doc.textoPorCaminho({"Integrador", "Resposta", "retorno"}));
    } catch (const xmlutil::ErroXml &e) {
        throw ErroIntegrador(e.what());
    }
    a.xml = QByteArray::fromStdString(doc.serializa());
    return a;
}

QString avisoIgnorados(const Resultado &r) {
    if (r.fim == FimEspera::Resposta || r.ignorados.isEmpty())
        return {};
    QStringList l;
    for (const auto &a : r.ignorados)
        l << QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(a.caminho), a.motivo);
    return QStringLiteral("Nenhuma resposta chegou no prazo. Arquivos de retorno que não puderam ser lidos "
                          "(continuam na pasta):\n") +
           l.join(QLatin1Char('\n'));
}

// cache_ refers to the client's vistos_, so the client must outlive this Coletor.
Coletor::Coletor(ClienteIntegrador &cliente, const QString &pastaOutput, int identificador,
                 QDeadlineTimer prazo, std::atomic<bool> *cancelar)
    : cache_(cliente.vistos_), pasta_(pastaOutput), identificador_(identificador), prazo_(prazo),
      cancelar_(cancelar) {}

int Coletor::AguardaRetornoIntegrador() {
    for (;;) {
        int r = passada();
        if (r >= 0)
            return r;
        QThread::msleep(IntervaloVarreduraMs);
    }
}

int Coletor::passada() {
    // Deadline and cancel are checked only at the start of a pass. A pass that has started
    // finishes its files, and can still take a reply after the deadline has passed.
    if (prazo_.hasExpired() || cancelado())
        return 2;
    using Visto = ClienteIntegrador::Visto;
    QDir dir(pasta_);
    const QFileInfoList arquivos =
        dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The cache is shared across folders, so this prefix limits the pruning below to entries of
    // this folder.
    const QString prefixo = dir.absolutePath() + QLatin1Char('/');
    QSet<QString> listados;
    for (const QFileInfo &fi : arquivos) {
        const QString caminho = fi.absoluteFilePath();
        listados.insert(caminho);
        const QDateTime alteracao = fi.lastModified();
        auto it = cache_.find(caminho);
        const bool igual = it != cache_.end() && it->tamanho == fi.size() && it->alteracao == alteracao;
        // Example: a file first fails at t=0. Passes before t=500 ms skip it; the next pass
        // re-reads it. If it fails again, it is confirmado (keeping desde from t=0) and is skipped
        // until its size or time changes.
        if (igual && it->ilegivel) {
            // A file that did not parse is read again once its writer has had its pause; if it still does
            // not, it is skipped until it changes.
            if (it->confirmado || it->desde.msecsTo(QDateTime::currentDateTime()) < PausaLeituraMs)
                continue;
        } else if (igual && it->identificador != identificador_) {
            // A file remembered with this request's identifier does not stop here. So a reply
            // cached by an earlier request under another identifier is skipped, while one cached
            // as this request's own is handled below.
            continue;
        } else if (igual && it->xmlSemRetorno) {
            // This request's own reply, already read without a reply text, is unchanged: its
            // cached XML is shown again without a re-read.
            retorno_.clear();
            xml_ = *it->xmlSemRetorno;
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
            // If the file vanished between listing and reading, it is forgotten. A read failure on
            // a file that still exists is treated like a file that does not parse.
            if (!QFileInfo::exists(caminho)) {
                cache_.remove(caminho);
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
            // confirmado is set only when the previous sighting was also unreadable with the same
            // size and time; desde keeps the time of the first failure.
            v.confirmado = igual && it->ilegivel;
            v.desde = v.confirmado ? it->desde : QDateTime::currentDateTime();
            cache_.insert(caminho, v);
            continue;
        }
        if (!a.candidato) {
            // The identifier is remembered so later passes skip this file while it stays
            // unchanged.
            v.identificador = a.identificador;
            cache_.insert(caminho, v);
            continue;
        }
        if (!a.erro.isEmpty()) {
            // An error text wins over any reply and leaves xml_ as it was.
            retorno_ = a.erro;
        } else {
            retorno_ = a.retorno;
            xml_ = a.xml;
        }
        if (!retorno_.isEmpty()) {
            // A non-empty reply is final: the file is deleted and forgotten, and the pass returns
            // at once, leaving later files and the pruning for another request.
            QFile::remove(caminho);
            cache_.remove(caminho);
            return 1;
        }
        // Its own reply without a reply text: left where it is.
        v.identificador = a.identificador;
        v.xmlSemRetorno = a.xml;
        cache_.insert(caminho, v);
    }
    // Forget files of this folder that are gone.
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it.key().startsWith(prefixo) && !listados.contains(it.key()))
            it = cache_.erase(it);
        else
            ++it;
    }
    // An empty folder sleeps here and returns 0, and requisita's loop calls again. Otherwise -1
    // makes AguardaRetornoIntegrador sleep. Either way, each idle pass waits one interval.
    if (arquivos.isEmpty()) {
        QThread::msleep(IntervaloVarreduraMs);
        return 0;
    }
    return -1; // a pass that gave nothing: the next one starts after a short sleep
}

QList<ArquivoIgnorado> Coletor::ignorados() const {
    const QString prefixo = QDir(pasta_).absolutePath() + QLatin1Char('/');
    QList<ArquivoIgnorado> l;
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->ilegivel && it.key().startsWith(prefixo))
            l.append({it.key(), it->motivo});
    // All keys share the folder prefix, so sorting by path gives file name order.
    std::sort(l.begin(), l.end(), [](const auto &a, const auto &b) { return a.caminho < b.caminho; });
    return l;
}

Resultado ClienteIntegrador::requisita(const Requisicao &req) {
    const Catalogo::Operacao &op = *req.operacao;
    // The default deadline starts counting here, before the request file is written.
    const QDeadlineTimer prazo = req.prazo.value_or(QDeadlineTimer(tempoEspera(op)));
    Resultado r;
    const QString entrada = QDir(req.raiz).filePath(QStringLiteral("Input"));
    switch (Plataforma::gravaArquivo(
        QDir(entrada).filePath(nomeArquivoRequisicao(op, req.identificador)),
        documentoRequisicao(op, req.identificador, req.numeroSessao, req.argumentos))) {
    case Plataforma::FalhaGravacao::Nenhuma:
        break;
    case Plataforma::FalhaGravacao::SemPermissao:
        r.fim = FimEspera::SemPermissao;
        r.retorno = falhaPermissao(entrada);
        return r;
    // Every write failure other than a refusal is reported as missing folders.
    default:
        r.fim = FimEspera::SemPastas;
        r.retorno = falhaDiretorios();
        return r;
    }

    // The identifier is checked only after the request file is written, so a non-numeric one
    // leaves that file in Input when the error is raised.
    const std::optional<int> id = Texto::inteiro(req.identificador);
    if (!id)
        throw ErroIntegrador(
            QStringLiteral("\"%1\" não é um número inteiro válido.").arg(req.identificador).toStdString());
    Coletor c(*this, QDir(req.raiz).filePath(QStringLiteral("Output")), *id, prazo, req.cancelar);
    int fim = 0;
    // Returns of 0 (empty folder) just start another wait; only 1 or 2 leave the loop.
    while ((fim = c.AguardaRetornoIntegrador()) == 0) {
    }
    // xml may be set even after a time-out, from this request's own reply that had no reply text.
    r.xml = c.xml();
    r.ignorados = c.ignorados();
    if (fim == 1) {
        r.retorno = c.retorno();
    } else {
        // Cancel is checked first, so a wait that was both cancelled and past its deadline reports
        // Cancelado.
        r.fim = c.cancelado() ? FimEspera::Cancelado : FimEspera::TempoEsgotado;
        r.retorno = respostaOcupado(op, req.numeroSessao);
    }
    return r;
}

} // namespace UIntegrador
