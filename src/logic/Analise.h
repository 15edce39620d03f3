// "Analisar": the checks of each page's inputs, in their fixed order, each failure one line of the page's
// command memo. The analysis is advisory: it changes nothing and never stands in the way of "Executar".
// An empty list means "Análise OK."; the page base writes either.
#pragma once

#include "logic/Configuracao.h"

#include <QString>
#include <QStringList>

namespace Analise {

// True for a complete CNPJ (14 characters) whose two check digits are right (modulo 11); false for the
// ten repeated-digit values and for any non-digit among the first 13 characters.
bool isCNPJ(const QString &valor);

// 0 when the value has the address form "nnn.nnn.nnn.nnn": 15 characters, "." at positions 4, 8 and 12,
// and each group of three an integer text (the console's rule, so " 12" and "-01" pass) not above 255.
// Otherwise 1 (length), 4 (separator), 3 (group not a number) or 2 (group above 255).
int TesteIPs(const QString &valor);

// True when the value begins like a private address in the zero-padded form: "010", "172" or "192.168".
bool rfc1918(const QString &valor);

// The proxy port passes unless it is an integer text of 0 or above 99999; text that is not an integer,
// an empty port included, passes.
bool portaProxyValida(const QString &porta);

// The code-length rule: an empty field gives the "empty" line, and any field shorter than 8 or longer
// than 32 characters (blanks count) the "length" line, so an empty one gives both.
enum class Codigo { Ativacao, Emergencia, Atual, Novo, NovoRedigitado };
void codigo(QStringList &linhas, const QString &campo, Codigo assunto);

// A network's fields as typed; 'tipo' is the position chosen in its type list (1 = "IP FIXO").
struct Rede {
    int tipo = 0;
    QString ip, mascara, gateway, dns1, dns2;
};
// 'tipo' is the position chosen in the proxy list (1 = "COM CONFIGURAÇÃO").
struct Proxy {
    int tipo = 0;
    QString ip, porta;
};

// One line for each field whose text holds characters a configuration document cannot carry (control
// characters other than tab, line feed and carriage return): the builder leaves them out.
void caracteresInvalidos(QStringList &linhas, const Configuracao::Campos &campos);

// Pages 4, 5, 7, 11, 12, 13 and 15: the activation code only.
QStringList soCodigo(const QString &codigoAtivacao);
// Page 1, ConfigurarInterfaceDeRede.
QStringList configurarInterfaceDeRede(const QString &codigoAtivacao, const Rede &lan, const Proxy &proxy);
// Page 16, ConfigurarInterfaceDeRedeMFE: the ETHERNET network and the 3G/GPRS one, each with its proxy.
QStringList configurarInterfaceDeRedeMFE(const QString &codigoAtivacao, const Rede &ethernet,
                                         const Rede &movel, const Proxy &proxyEthernet,
                                         const Proxy &proxyMovel);
// Pages 1 and 16 on a configuration document instead of the page's fields (the command-line runner): the same
// checks, on the values the document carries. With 'variasRedes' the first "|"-separated document is the
// ETHERNET network's and the second the 3G/GPRS one's.
QStringList configuracaoDoDocumento(const QString &codigoAtivacao, const QString &dados, bool variasRedes);
// Page 2, AtivarSAT; 'posicaoUF' is -1 when no state is selected.
QStringList ativarSAT(const QString &codigoAtivacao, const QString &cnpjContribuinte, int posicaoUF);
// Page 3, AssociarAssinatura; the signature as typed, line breaks included.
QStringList associarAssinatura(const QString &codigoAtivacao, const QString &cnpjContribuinte,
                               const QString &cnpjSoftwareHouse, const QString &assinatura);
// Page 6, TrocarCodigoDeAtivacao; 'emergencia' when the first field holds the emergency code.
QStringList trocarCodigoDeAtivacao(bool emergencia, const QString &codigoAtual, const QString &novoCodigo,
                                   const QString &novoCodigoRedigitado);
// Page 8, EnviarDadosVenda: the code and the CF-e file named.
QStringList enviarDadosVenda(const QString &codigoAtivacao, const QString &arquivoCFe);
// Page 9, CancelarUltimaVenda. With 'usaCFeEmitido' the CFeCanc must have been generated into the data
// folder's Temp from the emitted CF-e named; otherwise the named file is the CFeCanc. Either way the
// document to send ('dadosCFeVazio' false) must be there.
QStringList cancelarUltimaVenda(const QString &codigoAtivacao, bool usaCFeEmitido, const QString &arquivo,
                                const QString &pastaDados, bool dadosCFeVazio);
// Page 10, ConsultarNumeroSessao.
QStringList consultarNumeroSessao(const QString &sessao, const QString &codigoAtivacao);

} // namespace Analise
