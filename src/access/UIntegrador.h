// Integrador access: request files written to Input and reply files collected from Output, by a client
// object that holds no state but what it has learnt of Output's files.
#pragma once

#include "access/Catalogo.h"
#include "access/FuncoesDLL.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

namespace UIntegrador {

// An error inside the wait (a reply file of this request that cannot be read as a reply, an identifier that
// is not a number). It ends the request and reaches the page as an error box.
class ErroIntegrador : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returned in place of a reply when the request file cannot be written: the Input folder is missing, or
// the system refuses to write in it.
QByteArray falhaDiretorios();
QByteArray falhaPermissao(const QString &pastaInput);

// The request document, byte for byte (CR LF after every line).
QByteArray documentoRequisicao(const Catalogo::Operacao &op, const QString &identificador, int numeroSessao,
                               const std::vector<Argumento> &args);
QString nomeArquivoRequisicao(const Catalogo::Operacao &op, const QString &identificador);
// The reply made up on time-out.
QByteArray respostaOcupado(const Catalogo::Operacao &op, int numeroSessao);
// How long the operation's method may take (its TemposEspera).
std::chrono::seconds tempoEspera(const Catalogo::Operacao &op);

// A reply file as the collection reads it, from its bytes.
struct ArquivoResposta {
    // Well-formed, root Integrador, and its error text and identifier read as texts. When not, 'motivo'
    // says why; such a file may be one a writer is still at, or one from another writer.
    bool legivel = false;
    QString motivo;
    std::optional<int> identificador; // Identificador/Valor by the console's integer-text rule
    bool candidato = false;           // it answers the request: its identifier, or an error text
    QByteArray erro;
    // Read from a candidate without an error text only: Resposta/retorno and the document's XML.
    QByteArray retorno, xml;
};
// Raises ErroIntegrador when a candidate's Resposta/retorno cannot be read as text.
ArquivoResposta leArquivoResposta(const QByteArray &dados, int identificador);

// How a request ended.
enum class FimEspera {
    Resposta,      // a reply file answered it (its reply, or the Integrador's error text)
    TempoEsgotado, // the method's wait time passed: the busy reply
    Cancelado,     // the user ended the wait ("Cancelar"): the busy reply
    SemPastas,     // the request file could not be written: Input is missing
    SemPermissao,  // the request file could not be written: the system refused
};

// A file of Output that the collection could not read, and why (it stays where it is).
struct ArquivoIgnorado {
    QString caminho;
    QString motivo;
};

struct Requisicao {
    const Catalogo::Operacao *operacao = nullptr;
    QString identificador{}; // eight digits, drawn by Mostrar
    int numeroSessao = 0;
    std::vector<Argumento> argumentos{}; // after numeroSessao
    QString raiz{};                      // holds Input and Output
    // When the wait ends without a reply; by default the method's wait time from when the request is made.
    std::optional<QDeadlineTimer> prazo{};
    std::atomic<bool> *cancelar = nullptr; // set from another thread to end the wait early
};

struct Resultado {
    QByteArray retorno; // the reply string, or the failure text, or the busy reply
    // The XML text of the last reply file that answered this request with a reply of its own (shown on
    // "XML Integrador"); empty when none did.
    QByteArray xml;
    FimEspera fim = FimEspera::Resposta;
    // Files of Output that could not be read while the request waited.
    QList<ArquivoIgnorado> ignorados;
};

// The error text for a wait that ended without a reply while Output held files that could not be read (they
// may have held it); empty when there were none or a reply came.
QString avisoIgnorados(const Resultado &r);

class ClienteIntegrador {
public:
    // Writes the request and waits for its reply. Raises ErroIntegrador (see above).
    Resultado requisita(const Requisicao &r);

    // What the client knows of a file of Output, as long as its size and time stay the same: a file that has
    // not changed is not read again.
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

private:
    friend class Coletor;
    QHash<QString, Visto> vistos_;
};

// Reply collection for one request.
class Coletor {
public:
    Coletor(ClienteIntegrador &cliente, const QString &pastaOutput, int identificador, QDeadlineTimer prazo,
            std::atomic<bool> *cancelar = nullptr);
    // 0: no reply file in Output (after a short sleep); 1: reply taken (retorno() set, file deleted);
    // 2: the deadline passed or the wait was cancelled. A reply is taken as soon as its file parses; a file
    // that does not parse is given the writer's pause, then skipped (it stays). Raises ErroIntegrador when
    // the reply of this request cannot be read.
    int AguardaRetornoIntegrador();

    const QByteArray &retorno() const { return retorno_; }
    // See Resultado::xml.
    const QByteArray &xml() const { return xml_; }
    bool cancelado() const { return cancelar_ && cancelar_->load(); }
    // The files of this folder that could not be read, in name order.
    QList<ArquivoIgnorado> ignorados() const;

private:
    int passada(); // one pass; -1 when it took nothing
    QHash<QString, ClienteIntegrador::Visto> &cache_;
    QString pasta_;
    int identificador_;
    QDeadlineTimer prazo_;
    std::atomic<bool> *cancelar_;
    QByteArray retorno_, xml_;
};

// Pause given to a writer before its reply file is read, and the poll interval of an idle wait.
constexpr int PausaLeituraMs = 500;
constexpr int IntervaloVarreduraMs = 20;

} // namespace UIntegrador
