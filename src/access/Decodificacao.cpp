/*
 * Turns a reply string into what is shown beyond it, choosing the decoder by the operation's
 * decoding column, and judges the reply's result code. Status replies become lines and log replies
 * become text. The three document-carrying replies go through retornado, which fills the message
 * and lines only on a successful decode and the document only when it came whole. An exception
 * from any decoder is swallowed, keeping whatever was filled before it.
 */
#include "access/Decodificacao.h"

#include "logic/Cancelamento.h"
#include "logic/Logs.h"
#include "logic/Respostas.h"
#include "logic/StatusOperacional.h"
#include "logic/Venda.h"

namespace Decodificacao {

namespace {
using Catalogo::Decodificacao;

// A reply that carries a returned document: its message and lines, and the document once it came whole.
void retornado(Resultado &r, const Respostas::DocumentoRetornado &d, Arquivos::Saida saida,
               const QString &nome, const QString &titulo, bool comNome) {
    // A failed decode leaves the result empty, so only the raw reply is shown.
    if (!d.sucesso)
        return;
    r.mensagem = d.mensagem;
    r.linhas = d.linhas;
    if (d.completo)
        r.documento = Documento{saida, nome, d.documento, titulo, comNome};
}
} // namespace

Resultado decodifica(const Catalogo::Operacao &op, const QByteArray &retorno, const QString &nomeDocumento) {
    Resultado r;
    try {
        switch (op.decodificacao) {
        case Decodificacao::Nenhuma:
            break;
        case Decodificacao::Status:
            r.linhas = StatusOperacional::linhasStatus(retorno);
            break;
        case Decodificacao::StatusMFE:
            r.linhas = StatusOperacional::linhasStatusMFE(retorno);
            break;
        case Decodificacao::Log:
            r.texto = Logs::secaoLog(retorno);
            break;
        case Decodificacao::FimAFim:
            // The end-to-end test's document is kept under the fixed name and its saved sentence
            // omits the file name; sales and cancellations are kept after the sent document's name
            // and do name it.
            retornado(r, Venda::decodificaFimAFim(retorno), Arquivos::Saida::Retorno,
                      QLatin1String(NomeFimAFim), QStringLiteral("CFe de retorno salvo"), false);
            break;
        case Decodificacao::Venda:
            retornado(r, Venda::decodificaVenda(retorno), Arquivos::Saida::Retorno, nomeDocumento,
                      QStringLiteral("CFe de retorno salvo"), true);
            break;
        case Decodificacao::Cancelamento:
            retornado(r, Cancelamento::decodificaCancelamento(retorno), Arquivos::Saida::RetornoCancelamento,
                      nomeDocumento, QStringLiteral("CFeCanc de retorno salvo"), true);
            break;
        }
    } catch (const std::exception &) {
        // A reply that cannot be decoded (one too large to hold twice) is shown as it came.
    }
    return r;
}

QByteArray codigo(const QByteArray &retorno) {
    return Respostas::listaCampos(retorno, 2).value(1);
}

bool sucesso(const Catalogo::Operacao &op, const QByteArray &retorno) {
    const QByteArray c = codigo(retorno);
    // An operation with its own success code is judged by equality alone.
    if (op.codigoSucesso)
        return c == op.codigoSucesso;
    // ConsultarNumeroSessao's own codes are its failures, but for 11000.
    const QByteArray familia = QByteArray(op.codigoOcupado).left(2);
    // With a busy code starting "11", the code "11000" passes and so does a five-character code of
    // another family such as "08000"; "11001" fails, as does any code not five characters long.
    return c.size() == 5 && (c == familia + "000" || !c.startsWith(familia));
}

} // namespace Decodificacao
