/*
 * A fixed table of the device operations, built once on first use, and lookups over it by page
 * number and by name, plus three more fixed lists: the order of pages for the buttons, the
 * driver's function names, and the federative units with their codes. Each Operacao holds its page
 * number, its names and strings in several forms, two flags, its parameters and the header lines
 * of its C prototype. Each Parametro pairs two names with a C type (TipoC) and a form for the
 * Integrador (FormaIntegrador). Callers hold references and pointers into the table, which lives
 * until the program ends.
 */
#include "Catalogo.h"

namespace Catalogo {

namespace {
using F = FormaIntegrador;
// Shared by every operation except ConsultarSAT, which takes no parameters; in AtivarSAT it comes
// second, after subComando.
const Parametro codigo{"codigoDeAtivacao", "codigoDeAtivacao", TipoC::Texto, F::Texto, nullptr};

// Entries are pushed in page order, 0 to 13 and then 15 and 16; no entry has page 14. Parameters
// are listed in the order of the C prototype, after numeroSessao.
std::vector<Operacao> monta()
{
    std::vector<Operacao> v;
    v.push_back({0, "ConsultarSAT", "ConsultarMFe", "ConsultarMFe", "IntConsultarMFe", 0, 14, "08098", "", false, false,
                 {}, "ConsultarSAT", "TabConsultarSat", "BtnConsultarSAT", "ConsultarSAT.HLP", "REConsultarSAT",
                 {" Header:   char * ConsultarSAT( int numeroSessao );"}});
    v.push_back({1, "ConfigurarInterfaceDeRede", "ConfigurarInterfaceDeRede", "ConfigurarInterfaceDeRede",
                 "IntConfigurarInterfaceDeRede", 0, 50, "12098", "", true, false,
                 {codigo, {"dadosConfiguracao", "dadosConfiguracao", TipoC::Texto, F::Documento, nullptr}},
                 "ConfInterface", "TabConfInterface", "BtnConfInterface", "ConfigurarInterfaceDeRede.HLP",
                 "REConfInterface",
                 {"Header:    char * ConfigurarInterfaceDeRede( int numeroSessao ,",
                  " char * codigoDeAtivacao , char * dadosConfiguracao );"}});
    // subComando is the only parameter given to the Integrador as F::InteiroComoTexto; cUF, opcao
    // and cNumeroDeSessao use F::Inteiro.
    v.push_back({2, "AtivarSAT", "AtivarSAT", "AtivarSAT", "IntAtivarSAT", 5, 30, "04098", "", false, false,
                 {{"subComando", "subComando", TipoC::Int, F::InteiroComoTexto, nullptr},
                  codigo,
                  {"CNPJ", "CNPJ", TipoC::Texto, F::Texto, nullptr},
                  {"cUF", "cUF", TipoC::Int, F::Inteiro, nullptr}},
                 "AtivarSAT", "TabAtivarSAT", "BtnAtivarSAT", "AtivarSAT.HLP", "REAtivarSAT",
                 {"Header: char * AtivarSAT( int numeroSessao , int subComando ,",
                  "char * codigoDeAtivacao , char * CNPJ , int cUF );"}});
    // CNPJvalue is the only parameter whose two names differ ("CNPJvalue" and "cnpjValue"), and
    // the only one whose last field is not nullptr.
    v.push_back({3, "AssociarAssinatura", "AssociarAssinatura", "AssociarAssinatura", "IntAssociarAssinatura", 30, 30,
                 "13098", "", false, false,
                 {codigo,
                  {"CNPJvalue", "cnpjValue", TipoC::Texto, F::Texto, "CNPJvalue"},
                  {"assinaturaCNPJs", "assinaturaCNPJs", TipoC::Texto, F::Texto, nullptr}},
                 "AssocAss", "TabAssocAss", "BtnAssocAssin", "AssociarAssinatura.HLP", "REAssocAssin",
                 {"Header: char * AssociarAssinatura( int numeroSessao , char * codigoDeAtivacao ,",
                  "char * CNPJvalue , char * assinaturaCNPJs );"}});
    v.push_back({4, "TesteFimAFim", "TesteFimAFim", "TesteFimaFim", "IntTesteFimAFim", 0, 50, "09098", "09000", false,
                 false, {codigo, {"dadosVenda", "dadosVenda", TipoC::Texto, F::Documento, nullptr}}, "FimAFim",
                 "TabFimAFim", "BtnFimAFim", "TesteFimAFim.HLP", "REFimAFim",
                 {"Header: char * TesteFimAFim( int numeroSessao , char * codigoDeAtivacao ,", "char * dadosVenda );"}});
    v.push_back({5, "ConsultarStatusOperacional", "ConsultarStatusOperacional", "ConsultarStatusOperacional",
                 "IntConsultarStatusOperacional", 0, 34, "10098", "10000", false, false, {codigo}, "ConsultarStatus",
                 "TabConsultarStatus", "BtnConsultarStatus", "ConsultarStatusOperacional.HLP", "REConsultarStatus",
                 {"Header: char * ConsultarStatusOperacional( int numeroSessao , char * codigoDeAtivacao );"}});
    v.push_back({6, "TrocarCodigoDeAtivacao", "TrocarCodigoDeAtivacao", "TrocarCodigoAtivacao",
                 "IntTrocarCodigoDeAtivacao", 0, 50, "18098", "", false, false,
                 {codigo,
                  {"opcao", "opcao", TipoC::Int, F::Inteiro, nullptr},
                  {"novoCodigo", "novoCodigo", TipoC::Texto, F::Texto, nullptr},
                  {"confNovoCodigo", "confNovoCodigo", TipoC::Texto, F::Texto, nullptr}},
                 "TrocarCodigo", "TabTrocarCodigo", "BtnTrocarCodigo", "TrocarCodigoDeAtivacao.HLP", "RETrocarCodigo",
                 {"Header: char * TrocarCodigoDeAtivacao( int numeroSessao , char * codigoDeAtivacao ,",
                  "int opcao , char * novoCodigo , char * confNovoCodigo );"}});
    v.push_back({7, "ExtrairLogs", "ExtrairLogs", "ExtrairLogs", "IntExtrairLogs", 0, 50, "15098", "15000", false, false,
                 {codigo}, "ExtrairLogs", "TabExtrairLogs", "BtnExtrairLogs", "ExtrairLogs.HLP", "REExtrairLogs",
                 {"   Header: char * ExtrairLogs( int numeroSessao , char * codigoDeAtivacao );"}});
    // EnviarDadosVenda is the only entry with both flags true. CancelarUltimaVenda sets only the
    // second flag, and the two network configuration entries set only the first.
    v.push_back({8, "EnviarDadosVenda", "EnviarDadosVenda", "EnviarDadosVenda", "IntEnviarDadosVenda", 0, 40, "06098",
                 "06000", true, true, {codigo, {"dadosVenda", "dadosVenda", TipoC::Texto, F::Documento, nullptr}},
                 "EnviarDadosVenda", "TabEnviarDadosVenda", "BtnEnviarDadosVenda", "EnviarDadosVenda.HLP",
                 "REEnviarDadosVenda",
                 {"Header: char * EnviarDadosVenda( int numeroSessao ,", "char * codigoDeAtivacao , char * dadosVenda );"}});
    v.push_back({9, "CancelarUltimaVenda", "CancelarUltimaVenda", "CancelarUltimaVenda", "IntCancelarUltimaVenda", 0, 33,
                 "07098", "07000", false, true,
                 {codigo,
                  {"chave", "chave", TipoC::Texto, F::Texto, nullptr},
                  {"dadosCancelamento", "dadosCancelamento", TipoC::Texto, F::Documento, nullptr}},
                 "CancelarUltVenda", "TabCancelarUltVenda", "BtnCancelarUltVenda", "CancelarUltimaVenda.HLP",
                 "RECancelarUltVenda",
                 {"Header: char * CancelarUltimaVenda( int numeroSessao ,",
                  "char * codigoDeAtivacao , char * chave , char * dadosCancelamento );"}});
    v.push_back({10, "ConsultarNumeroSessao", "ConsultarNumeroSessao", "ConsultarNumeroSessao", "IntConsultarNumeroSessao",
                 0, 50, "11098", "", false, false,
                 {codigo, {"cNumeroDeSessao", "cNumeroDeSessao", TipoC::Int, F::Inteiro, nullptr}},
                 "ConsultarNumSessao", "TabConsultarNumSessao", "BtnConsNumSessao", "ConsultarNumeroSessao.HLP",
                 "REConsultarNumSessao",
                 {"Header:  char * ConsultarNumeroSessao( int numeroSessao ,",
                  "char * codigoDeAtivacao , int cNumeroDeSessao );"}});
    v.push_back({11, "BloquearSAT", "BloquearSAT", "BloquearSAT", "IntBloquearSAT", 5, 30, "16098", "", false, false,
                 {codigo}, "BloquearSAT", "TabBloquearSAT", "BtnBloquearSAT", "BloquearSAT.HLP", "REBloquearSAT",
                 {" Header:  char * BloquearSAT( int numeroSessao , char * codigoDeAtivacao ); "}});
    v.push_back({12, "DesbloquearSAT", "DesbloquearSAT", "DesbloquearSAT", "IntDesbloquearSAT", 0, 50, "17098", "", false,
                 false, {codigo}, "DesbloquearSAT", "TabDesbloquearSAT", "BtnDesbloquearSAT", "DesbloquearSAT.HLP",
                 "REDesbloquearSAT", {" Header:  char * DesbloquearSAT( int numeroSessao , char * codigoDeAtivacao );"}});
    v.push_back({13, "AtualizarSoftwareSAT", "AtualizarSoftwareSAT", "AtualizarSoftwareSAT", "IntAtualizarSoftwareSAT", 30,
                 30, "14098", "", false, false, {codigo}, "AtualizarSoft", "TabAtualizarSoft", "BtnAtualizarSoft",
                 "AtualizarSoftwareSAT.HLP", "REAtualizarSoft",
                 {" Header:  char * AtualizarSoftwareSAT( int numeroSessao , char * codigoDeAtivacao );"}});
    // It reuses the strings "10098" and "10000" of ConsultarStatusOperacional, just as the entry
    // below reuses "12098" of ConfigurarInterfaceDeRede.
    v.push_back({15, "ConsultarStatusOperacionalMFE", "ConsultarStatusOperacionalMFE", "ConsultarStatusOperacionalMFE",
                 "IntConsultarStatusOperacionalMFE", 0, 34, "10098", "10000", false, false, {codigo},
                 "ConsultarStatusMFE", "TabConsultarStatusMFE", "BtnConsultarStatusMFE",
                 "ConsultarStatusOperacionalMFE.HLP", "REConsultarStatusMFE",
                 {"Header: char * ConsultarStatusOperacionalMFE( int numeroSessao , ", "char * codigoDeAtivacao );"}});
    v.push_back({16, "ConfigurarInterfaceDeRedeMFE", "ConfigurarInterfaceDeRedeMFE", "ConfigurarInterfaceDeRedeMFE",
                 "IntConfigurarInterfaceDeRedeMFE", 0, 50, "12098", "", true, false,
                 {codigo, {"dadosConfiguracao", "dadosConfiguracao", TipoC::Texto, F::Documento, nullptr}},
                 "ConfInterfaceMFE", "TabConfInterfaceMFE", "BtnConfInterfaceMFE", "ConfigurarInterfaceDeRedeMFE.HLP",
                 "REConfInterfaceMFE",
                 {"Header:    char * ConfigurarInterfaceDeRedeMFE( int numeroSessao ,",
                  " char * codigoDeAtivacao , char * dadosConfiguracao );"}});
    return v;
}
} // namespace

// The function-local static is built by monta on the first call, and C++ makes that initialisation
// thread-safe. Later calls return the same vector, so the references from porPagina and the
// pointers from porNome stay valid until the program ends.
const std::vector<Operacao> &operacoes()
{
    static const std::vector<Operacao> v = monta();
    return v;
}

// This is a linear search. A page with no entry, such as 14 or -1, returns the first entry
// (ConsultarSAT, page 0) rather than failing, so a caller cannot tell a miss from a hit on page 0.
const Operacao &porPagina(int pagina)
{
    for (const auto &o : operacoes())
        if (o.pagina == pagina)
            return o;
    return operacoes().front();
}

// The name is matched exactly and case-sensitively against the first name field. An unknown name
// gives nullptr. For example, "AtivarSAT" finds page 2 and "ativarsat" finds nothing.
const Operacao *porNome(const QString &nome)
{
    for (const auto &o : operacoes())
        if (nome == QLatin1String(o.nome))
            return &o;
    return nullptr;
}

// These are page numbers in button order. Page 16 comes right after page 1 and page 15 right after
// page 5, so each MFE variant sits beside its counterpart. There are sixteen entries, one per
// operation in the table.
const std::vector<int> &ordemBotoes()
{
    static const std::vector<int> v{0, 1, 16, 2, 3, 4, 5, 15, 6, 7, 8, 9, 10, 11, 12, 13};
    return v;
}

// There are seventeen names, including ComunicarCertificadoICPBRASIL, which has no entry in the
// table. The list order differs from page order, so a position in it is not a page number.
const QStringList &nomesFuncoesDLL()
{
    static const QStringList v{"ComunicarCertificadoICPBRASIL",
                               "EnviarDadosVenda",
                               "CancelarUltimaVenda",
                               "ConsultarSAT",
                               "TesteFimAFim",
                               "ConsultarStatusOperacional",
                               "ConsultarNumeroSessao",
                               "AssociarAssinatura",
                               "AtualizarSoftwareSAT",
                               "ExtrairLogs",
                               "BloquearSAT",
                               "DesbloquearSAT",
                               "TrocarCodigoDeAtivacao",
                               "ConfigurarInterfaceDeRede",
                               "AtivarSAT",
                               "ConfigurarInterfaceDeRedeMFE",
                               "ConsultarStatusOperacionalMFE"};
    return v;
}

// Gives the index in nomesFuncoesDLL, matched exactly and case-sensitively, or -1 when the name is
// absent. For example, "EnviarDadosVenda" gives 1 and "Soma" gives -1.
int posicaoFuncaoDLL(const QString &nome) { return static_cast<int>(nomesFuncoesDLL().indexOf(nome)); }

// The 27 federative units with their two-digit IBGE codes, sorted by abbreviation rather than by
// code. For example, SP is 35.
const std::vector<UF> &unidadesFederativas()
{
    static const std::vector<UF> v{{12, "AC"}, {27, "AL"}, {13, "AM"}, {16, "AP"}, {29, "BA"}, {23, "CE"}, {53, "DF"},
                                   {32, "ES"}, {52, "GO"}, {21, "MA"}, {31, "MG"}, {50, "MS"}, {51, "MT"}, {15, "PA"},
                                   {25, "PB"}, {26, "PE"}, {22, "PI"}, {41, "PR"}, {33, "RJ"}, {24, "RN"}, {11, "RO"},
                                   {14, "RR"}, {43, "RS"}, {42, "SC"}, {28, "SE"}, {35, "SP"}, {17, "TO"}};
    return v;
}

// The arguments are joined with bare commas, without spaces or quoting. For example,
// ConsultarNumeroSessao with {"1", "abc", "7"} gives "ConsultarNumeroSessao(1,abc,7)".
QString textoComando(const Operacao &op, const QStringList &argumentos)
{
    return QLatin1String(op.nome) + QLatin1Char('(') + argumentos.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace Catalogo
