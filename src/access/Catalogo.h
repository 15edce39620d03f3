// The operation catalogue: one table that drives pages, previews, request files, busy replies and the
// reference templates.
#pragma once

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
    TipoC tipo;
    FormaIntegrador forma;
    const char *modelo; // placeholder of the reference template (nullptr: the Integrador name)
};

struct Operacao {
    int pagina;
    const char *nome;                  // export name of the driver entry
    const char *metodo;                // Integrador method
    const char *prefixo;               // request file name prefix
    const char *funcaoIntegrador;      // Int... function name
    int esperaMin, esperaSeg;          // TemposEspera
    const char *codigoOcupado;         // busy code
    const char *codigoSucesso;         // success code tested by the page ("" when none)
    bool comNrDocumento;               // the request carries the fixed nrDocumento block
    bool ocupadoComCCCC;               // the busy message starts with "0000|"
    std::vector<Parametro> parametros; // after numeroSessao
    // Page frame
    const char *nomeCurto;     // PC<nomeCurto>, TS<nomeCurto>_N
    const char *nomeTab;       // Tab... page name
    const char *botao;         // left-panel button
    const char *arquivoAjuda;  // HELP\<arquivo>
    const char *controleAjuda; // RE... control on "Descrição"
    QStringList cabecalho;     // "Header:" caption lines
};

// The sixteen operations in page order (0..13, 15, 16).
const std::vector<Operacao> &operacoes();
const Operacao &porPagina(int pagina);
const Operacao *porNome(const QString &nome);
// Order of the left-panel buttons.
const std::vector<int> &ordemBotoes();

// FuncoesDLL: the seventeen export names in their fixed order.
const QStringList &nomesFuncoesDLL();
int posicaoFuncaoDLL(const QString &nome);

// Federative units in the order of the activation page's list.
struct UF {
    int codigo;
    const char *sigla;
};
const std::vector<UF> &unidadesFederativas();

// "Op(arg1,arg2,...)"
QString textoComando(const Operacao &op, const QStringList &argumentos);

} // namespace Catalogo
