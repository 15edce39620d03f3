// Integrador access: request files written to Input and reply files collected from Output.
#pragma once

#include "Catalogo.h"
#include "FuncoesDLL.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <vector>

namespace UIntegrador {

// An error inside the wait (a reply file that stays unreadable or malformed, an identifier that is not a
// number). It ends the request and reaches the page as an error box.
class ErroIntegrador : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Process-wide state of the Integrador client. Only one request is ever in flight.
struct Estado {
    QString IdentificadorIntegrador;  // drawn by Mostrar
    QDateTime PrazoRetorno;           // deadline of the current wait
    QByteArray RetornoIntegrador;     // reply string of the last candidate
    QByteArray RespostaXmlIntegrador; // XML text of the last reply that carried a reply of its own
};
Estado &estado();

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

// Reply collection for one request. Remembers what it has read, so a file that has not changed since is
// not read again.
class Coletor {
public:
    Coletor(const QString &pastaOutput, int identificador, std::atomic<bool> *cancelar = nullptr);
    // 0: no reply file in Output (after a short sleep); 1: reply taken (RetornoIntegrador set, file deleted);
    // 2: PrazoRetorno passed or the wait was cancelled. A reply is taken as soon as its file parses; a file
    // that does not parse is given the writer's pause, then skipped (it stays). Raises ErroIntegrador when
    // the reply of this request cannot be read, and when the wait ends without a reply while Output holds
    // files that could not be read (they are named).
    int AguardaRetornoIntegrador();

private:
    int passada(Estado &e); // one pass; -1 when it took nothing
    void semResposta() const;
    QString pasta_;
    int identificador_;
    std::atomic<bool> *cancelar_;
};

// Writes the request and waits for its reply. Returns the reply string (or the failure text, or the
// busy reply). 'raiz' holds Input and Output.
QByteArray requisita(const Catalogo::Operacao &op, const QString &raiz, int numeroSessao,
                     const std::vector<Argumento> &args, std::atomic<bool> *cancelar = nullptr);

// Pause given to a writer before its reply file is read, and the poll interval of an idle wait.
constexpr int PausaLeituraMs = 500;
constexpr int IntervaloVarreduraMs = 20;

} // namespace UIntegrador
