/*
 * Runs one operation end to end and fills a Relatorio. It lists the files written during
 * preparation, builds the shown call and, when access is not through the Integrador, loads the
 * driver library. It then calls Chamada::executa, opening a history row before the call and
 * completing it after. A Ctrl-C handler installed by Interrupcao sets a flag that the call reads
 * as its cancel request, and in Integrador access a background thread redraws an elapsed-time line
 * on standard error during the wait. Finally it decodes the reply, writes the returned document
 * and an optional log, and sets the exit kind.
 */
#include "cli/Execucao.h"

#include "historico/Historico.h"

#include "access/Geradores.h"
#include "access/UIntegrador.h"
#include "historico/Historico.h"
#include "logic/Contagem.h"
#include "logic/Logs.h"
#include "logic/Texto.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace Execucao {

namespace {
using namespace OperacoesCli;

// Set by Ctrl-C; the Integrador's wait reads it as its cancel flag.
std::atomic<bool> interrompido{false};

// The handler does nothing but store to the atomic flag.
extern "C" void aoInterromper(int) {
    interrompido.store(true);
}

// The wait dialog's count on one line of standard error, rewritten in place, erased at the end.
class Contador {
public:
    // thread_ is declared last, so every other member is initialised before the counting thread
    // starts in the initialiser list.
    Contador(const QString &operacao, std::chrono::seconds limite)
        : linha_(QStringLiteral("Executando %1... ").arg(operacao)), limite_(limite),
          thread_([this] { conta(); }) {}
    // fim_ is set under the lock and the thread is joined before the line is blanked, so no redraw
    // can follow the erasing; largura_ is the widest text printed, so that many spaces cover it
    // all.
    ~Contador() {
        {
            std::lock_guard<std::mutex> l(m_);
            fim_ = true;
        }
        cv_.notify_all();
        thread_.join();
        std::fprintf(stderr, "\r%*s\r", largura_, "");
        std::fflush(stderr);
    }
    Contador(const Contador &) = delete;
    Contador &operator=(const Contador &) = delete;

private:
    void conta() {
        QElapsedTimer relogio;
        relogio.start();
        QByteArray anterior;
        std::unique_lock<std::mutex> l(m_);
        while (!fim_) {
            // Line breaks in the time text become commas, so the counter stays on one line.
            const QByteArray t = (linha_ + Contagem::textoTempo(relogio.elapsed(), limite_)
                                               .replace(QLatin1Char('\n'), QStringLiteral(", ")))
                                     .toUtf8();
            // Only changed text is redrawn. largura_ never shrinks, so shorter text is padded over
            // longer text: 12 characters after 15 still print 15.
            if (t != anterior) {
                largura_ = std::max(largura_, int(t.size()));
                std::fprintf(stderr, "\r%-*s", largura_, t.constData());
                std::fflush(stderr);
                anterior = t;
            }
            // Wakes every 250 ms, or at once when the destructor sets fim_ and notifies.
            cv_.wait_for(l, std::chrono::milliseconds(250), [this] { return fim_; });
        }
    }
    QString linha_;
    std::chrono::seconds limite_;
    std::mutex m_;
    std::condition_variable cv_;
    bool fim_ = false;
    int largura_ = 0;
    std::thread thread_;
};

QString semQuebras(const QByteArray &bytes) {
    return Texto::umaLinha(Texto::paraExibicao(bytes)).replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// Why the call gave no reply of the device's own.
QString motivo(const Catalogo::Operacao &op, const Chamada::Resultado &r) {
    switch (r.desfecho) {
    case Chamada::Desfecho::Resposta:
        return {};
    case Chamada::Desfecho::Ocupado:
        return QStringLiteral("O equipamento está ocupado (código %1).").arg(QLatin1String(op.codigoOcupado));
    case Chamada::Desfecho::TempoEsgotado:
        return QStringLiteral("O Integrador não respondeu em %1; a resposta de ocupado vale em seu lugar.")
            .arg(Contagem::duracao(UIntegrador::tempoEspera(op).count()));
    case Chamada::Desfecho::Cancelado:
        return QStringLiteral("Espera cancelada; a resposta de ocupado vale em seu lugar.");
    case Chamada::Desfecho::Erro:
        // An error without a message shows the reply itself, with its breaks turned into LF.
        return r.erro.isEmpty() ? semQuebras(r.retorno) : r.erro;
    }
    return {};
}

// A failed write records the error and the file exit kind and returns false; a written file is
// listed by its absolute native path.
bool grava(Relatorio &rel, const QString &caminho, const QByteArray &dados) {
    QString erro;
    if (!Arquivos::grava(caminho, dados, &erro)) {
        rel.erro = erro;
        rel.saida = Arquivo;
        return false;
    }
    rel.arquivos << QDir::toNativeSeparators(QFileInfo(caminho).absoluteFilePath());
    return true;
}
} // namespace

Interrupcao::Interrupcao() {
    interrompido.store(false);
#ifdef Q_OS_WIN
    anterior_ = std::signal(SIGINT, aoInterromper); // reset to the default once it fires
#else
    struct sigaction sa {};
    sa.sa_handler = aoInterromper;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND makes a second Ctrl-C take the default action, which terminates the process,
    // instead of setting the flag again.
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, &anterior_);
#endif
}

Interrupcao::~Interrupcao() {
#ifdef Q_OS_WIN
    std::signal(SIGINT, anterior_);
#else
    // Putting back the previous disposition ends this handling when the Interrupcao goes out of
    // scope.
    sigaction(SIGINT, &anterior_, nullptr);
#endif
}

Relatorio executa(const Ambiente &a, const Catalogo::Operacao &op, const Preparo &p,
                  const std::function<void(const QStringList &mostrado)> &antesDaChamada) {
    Relatorio rel;
    for (const QString &g : p.gravados)
        rel.arquivos << QDir::toNativeSeparators(QFileInfo(g).absoluteFilePath());
    // The identifier exists only for Integrador access; the same value goes into the shown call,
    // the request and the removal of a cancelled request file.
    const std::optional<QString> identificador =
        a.integrador ? std::optional(Geradores::GeraIdentificador()) : std::nullopt;
    rel.mostrado = Entradas::mostrar(op, a.sessao, Entradas::mascarado(op, p.comando), identificador);

    FuncoesDLL funcoes;
    if (!a.integrador) {
        QString erro;
        // The library is checked before loading so that a missing file and a load failure get
        // different messages; both cases return before antesDaChamada and before any history row.
        if (!QFileInfo::exists(a.biblioteca)) {
            rel.erro = QStringLiteral("A biblioteca do driver \"%1\" não foi encontrada.")
                           .arg(QDir::toNativeSeparators(a.biblioteca));
            rel.saida = SemEquipamento;
            return rel;
        }
        if (!funcoes.carrega(a.biblioteca, &erro)) {
            rel.erro = QStringLiteral("A biblioteca do driver \"%1\" não pôde ser carregada: %2")
                           .arg(QDir::toNativeSeparators(a.biblioteca), erro);
            rel.saida = SemEquipamento;
            return rel;
        }
    }
    antesDaChamada(rel.mostrado);

    // The call, recorded in the history beside the kept files: a row before it, completed once the reply
    // is decoded and kept, with the files kept from it. No history never stops the call.
    const Chamada::Pedido pedido{.operacao = &op,
                                 .numeroSessao = a.sessao.toInt(),
                                 .argumentos = p.comando.argumentos,
                                 .raizIntegrador =
                                     a.integrador ? std::optional(a.pastaIntegrador) : std::nullopt,
                                 .identificador = identificador.value_or(QString()),
                                 .cancelar = &interrompido};
    Historico::Banco historico;
    if (!historico.abre(a.pastaDados, QStringLiteral("quilora-cli")))
        rel.semHistorico = historico.motivo();
    const qint64 registro = historico.inicia(pedido, p.nomeDocumento);
    // Files already listed are counted, so the history row receives only those written after the
    // call.
    const qsizetype antes = rel.arquivos.size();
    const auto conclui = [&] { historico.conclui(registro, rel.resultado, rel.arquivos.mid(antes)); };
    UIntegrador::ClienteIntegrador cliente;
    {
        // The counter lives in this block, so its line is erased and its thread joined before
        // anything else is printed.
        std::optional<Contador> contador;
        if (a.integrador && a.contagem)
            contador.emplace(QLatin1String(op.nome), UIntegrador::tempoEspera(op));
        rel.resultado = Chamada::executa(pedido, funcoes, cliente);
    }
    rel.chamou = true;
    const Chamada::Resultado &r = rel.resultado;
    if (r.desfecho == Chamada::Desfecho::Cancelado) {
        // Nobody waits for this request any more: one the Integrador has not taken yet goes too.
        QFile::remove(
            QDir(a.pastaIntegrador)
                .filePath(QStringLiteral("Input/") + UIntegrador::nomeArquivoRequisicao(op, *identificador)));
    }
    if (r.desfecho != Chamada::Desfecho::Resposta) {
        rel.erro = motivo(op, r);
        rel.saida = SemEquipamento;
        conclui();
        return rel;
    }

    rel.decodificado = Decodificacao::decodifica(op, r.retorno, p.nomeDocumento);
    // The choice between Sucesso and OutroCodigo depends on Decodificacao::sucesso; a reply is
    // present in both cases.
    rel.saida = Decodificacao::sucesso(op, r.retorno) ? Sucesso : OutroCodigo;
    if (const auto &d = rel.decodificado.documento)
        if (!grava(rel, Arquivos::caminhoSaida(a.pastaDados, d->saida, d->nome), d->dados)) {
            conclui();
            return rel;
        }
    // The log is written only when requested and when logDecodificado gives one; if writing it
    // fails, the error and file exit kind are set, but the report is still returned.
    if (!p.saidaLog.isEmpty())
        if (const auto log = Logs::logDecodificado(r.retorno))
            grava(rel, p.saidaLog, *log);
    conclui();
    return rel;
}

} // namespace Execucao
