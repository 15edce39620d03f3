// The operation catalogue: one table that drives pages, previews, request files, busy replies and the
// reference templates. What differs between operations is a column of their row, never a test of the
// page number.
#pragma once

#include "logic/ValidacaoXml.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace Catalogo {

enum class TipoC { Int, Texto };

// How a parameter is written in an Integrador request (type comment and value form).
enum class FormaIntegrador {
    Inteiro,          // <!--int-->, decimal
    InteiroComoTexto, // <!--string-->, decimal (subComando)
    Texto,            // <!--string-->, the bytes
    Documento,        // <!--string-->, inside CDATA
};

struct Parametro {
    const char *nomeDll;        // as in the prototype
    const char *nomeIntegrador; // as in the request file
    TipoC tipo = TipoC::Texto;
    FormaIntegrador forma = FormaIntegrador::Texto;
    const char *modelo = nullptr; // placeholder of the reference template (nullptr: the Integrador name)
    // An activation or emergency code: never shown in a kept record or an echoed call (see Segredos).
    bool secreto = false;
};

// What a page makes of a reply beyond showing it (see Decodificacao): the status lines, the returned CF-e or
// CFeCanc listed and kept, the decoded log.
enum class Decodificacao { Nenhuma, Status, StatusMFE, FimAFim, Venda, Cancelamento, Log };

// Indentation of the Integrador documents. The two status queries indent a few lines of their request
// file, preview and reference template unevenly; the other operations share one layout.
enum class Moldura { Comum, Status };

struct Operacao {
    int pagina;
    const char *nome;                 // export name of the driver entry
    const char *metodo;               // Integrador method
    const char *prefixo;              // request file name prefix
    int esperaMin = 0, esperaSeg = 0; // TemposEspera
    const char *codigoOcupado;        // busy code
    // The result code of a reply that did what was asked. None for ConsultarNumeroSessao: its reply is the
    // one kept for the session asked about, with that operation's code.
    const char *codigoSucesso = nullptr;
    bool ocupadoComCCCC = false;       // the busy message starts with "0000|"
    std::vector<Parametro> parametros; // after numeroSessao

    // Integrador documents
    Moldura moldura = Moldura::Comum;
    bool comNrDocumento = false;               // the request ends with the fixed nrDocumento block
    const char *modeloNrDocumento = "nrDoc";   // its placeholder in the reference template
    const char *modeloSessao = "numeroSessao"; // placeholder of numeroSessao's value in the template
    bool previewComTipos = false; // the Mostrar preview has a type-comment line after each name line

    // Page frame
    const char *nomeCurto;               // PC<nomeCurto>, TS<nomeCurto>_N
    const char *nomeTab;                 // Tab... page name
    const char *botao;                   // left-panel button
    const char *arquivoAjuda;            // HELP\<arquivo>
    const char *controleAjuda;           // RE... control on "Descrição"
    QStringList cabecalho;               // "Header:" caption lines
    bool comAnalisar = true;             // the page has the "Analisar" button
    const char *painelComando = nullptr; // name of the command panel when not PanelComando_<page>
    ValidacaoXml::Tipo validacao = ValidacaoXml::Tipo::Nenhuma; // what its "Validar xml" checks
    Decodificacao decodificacao = Decodificacao::Nenhuma;
};

// The sixteen operations in page order (0..13, 15, 16).
const std::vector<Operacao> &operacoes();
// The operation of a page; raises std::out_of_range for a page without one (14, the picture page).
const Operacao &porPagina(int pagina);
// Order of the left-panel buttons.
const std::vector<int> &ordemBotoes();

// FuncoesDLL: the seventeen export names in their fixed order.
const QStringList &nomesFuncoesDLL();
int posicaoFuncaoDLL(const QString &nome);

// "Op(arg1,arg2,...)"
QString textoComando(const Operacao &op, const QStringList &argumentos);

} // namespace Catalogo
