/*
 * Chooses the page class for each operation. criaPagina scans Modulos for the operation's page
 * number and calls the first matching factory. An operation with no row gets PaginaCodigo when its
 * only parameter is codigoDeAtivacao, and plain PaginaOperacao otherwise.
 */
#include "pages/RegistroPaginas.h"

#include "pages/PaginaAssociarAssinatura.h"
#include "pages/PaginaAtivarSAT.h"
#include "pages/PaginaCancelamento.h"
#include "pages/PaginaConfiguracaoRede.h"
#include "pages/PaginaConsultarNumeroSessao.h"
#include "pages/PaginaStatus.h"
#include "pages/PaginaTrocarCodigo.h"
#include "pages/PaginaVenda.h"

namespace {

using Fabrica = PaginaOperacao *(*)(const Catalogo::Operacao &, EstadoConsole &, QWidget *);

// Each page class gets its own instantiation, a plain function with the Fabrica signature, so the
// table can be constexpr.
template <typename Pagina>
PaginaOperacao *modulo(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai) {
    return new Pagina(op, estado, pai);
}

// One row per page module: the page and the class that serves it.
constexpr struct {
    int pagina;
    Fabrica cria;
} Modulos[] = {
    {1, modulo<PaginaConfInterface>},
    {2, modulo<PaginaAtivarSAT>},
    {3, modulo<PaginaAssociarAssinatura>},
    {4, modulo<PaginaTesteFimAFim>},
    {5, modulo<PaginaStatus>},
    {15, modulo<PaginaStatus>},
    {6, modulo<PaginaTrocarCodigo>},
    {8, modulo<PaginaEnviarDadosVenda>},
    {9, modulo<PaginaCancelarUltimaVenda>},
    {10, modulo<PaginaConsultarNumeroSessao>},
    {16, modulo<PaginaConfInterfaceMFE>},
};

} // namespace

PaginaOperacao *criaPagina(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai) {
    // The first row with the page number wins; pages 5 and 15 both map to PaginaStatus.
    for (const auto &m : Modulos)
        if (m.pagina == op.pagina)
            return m.cria(op, estado, pai);
    // For example, an operation without a row whose parameters are just ["codigoDeAtivacao"] gets
    // PaginaCodigo; with two parameters, or one parameter of any other name, it gets
    // PaginaOperacao.
    if (op.parametros.size() == 1 &&
        QLatin1String(op.parametros[0].nomeDll) == QLatin1String("codigoDeAtivacao"))
        return new PaginaCodigo(op, estado, pai);
    return new PaginaOperacao(op, estado, pai);
}
