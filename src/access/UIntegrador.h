// Integrador access: request files written to Input and reply files collected from Output.
#pragma once

#include "Catalogo.h"
#include "FuncoesDLL.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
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

// Returned in place of a reply when the request file cannot be written.
QByteArray falhaDiretorios();

// The request document, byte for byte (CR LF after every line).
QByteArray documentoRequisicao(const Catalogo::Operacao &op, const QString &identificador, int numeroSessao,
                               const std::vector<Argumento> &args);
QString nomeArquivoRequisicao(const Catalogo::Operacao &op, const QString &identificador);
// The reply made up on time-out.
QByteArray respostaOcupado(const Catalogo::Operacao &op, int numeroSessao);

// Reply collection for one request. Remembers what it has read, so a file that has not changed since is
// not read again.
class Coletor {
public:
    Coletor(const QString &pastaOutput, int identificador, std::atomic<bool> *cancelar = nullptr);
    // 0: no reply file in Output (after a short sleep); 1: reply taken (RetornoIntegrador set, file deleted);
    // 2: PrazoRetorno passed or the wait was cancelled. Raises ErroIntegrador.
    int AguardaRetornoIntegrador();

private:
    int passada(Estado &e); // one pass; -1 when it took nothing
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
