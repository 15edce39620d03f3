// The network configuration sent by the two configuration pages: one small `config` document per network,
// each on one line, and the `dadosConfiguracao` value that joins them.
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace Configuracao {

// A drop-down list as a page reads it: the selected position (-1 when the user typed a text that is not
// one of the items) and the text it shows.
struct Lista {
    int posicao = 0;
    QString texto;
};

// Fixed-address fields of a network.
struct Endereco {
    QString ip, mascara, gateway, dns1, dns2;
};

// Details of a proxy "COM CONFIGURAÇÃO".
struct Proxy {
    QString ip, porta, usuario, senha;
};

// The single-interface page: values as typed.
struct EntradasRede {
    QString interfaceRede; // the interface list's text
    Lista tipoLan;
    Endereco endereco;
    Lista proxy;
    Proxy dadosProxy;
};

// The two-network page: an ETHERNET network, a 3G/GPRS network with its dial-up data, and which of the
// two comes first.
struct EntradasMFE {
    Lista tipoLan1;
    Endereco endereco1;
    int proxy1 = 0;
    Proxy dadosProxy1;

    int tipoLan2 = 0;
    Endereco endereco2;
    int proxy2 = 0;
    Proxy dadosProxy2;
    QString usuario, senha, phone, apn;

    int prioridade = 0; // 0: ETHERNET first; 1: 3G/GPRS first
};

// `dadosConfiguracao` of the single-interface page: its one document.
QString dadosRede(const EntradasRede &e);

// `dadosConfiguracao` of the two-network page: four "|"-separated slots, the first network's document in
// the first, the 3G/GPRS document in the second when the four dial-up fields are all filled.
QString dadosMFE(const EntradasMFE &e);

// The `dadosConfiguracao` a file holds, as the device takes it: the file's text (UTF-8) without the blanks
// around it. With 'variasRedes' (the two-network operation) the text is "|"-separated slots, the first one
// required, each a document or empty. Nothing, with a sentence for the user in 'erro', when the file is
// missing or cannot be read, or a document is not well-formed or brings a document type declaration or
// entities.
std::optional<QString> doArquivo(const QString &caminho, bool variasRedes, QString &erro);

// The texts the documents carry, each with the name the page's analysis gives its field ("IP da rede
// ETHERNET"), in document order.
using Campos = std::vector<std::pair<QString, QString>>;
Campos campos(const EntradasRede &e);
Campos campos(const EntradasMFE &e);

// A text without the characters an XML 1.0 document cannot carry: control characters other than tab, line
// feed and carriage return, U+FFFE and U+FFFF, and halves of a surrogate pair standing alone.
QString semCaracteresInvalidos(const QString &t);
bool temCaracteresInvalidos(const QString &t);

// The dial-up data a carrier button writes into the four modem fields.
struct Operadora {
    const char *botao;   // object name of the button
    const char *legenda; // its caption
    const char *usuario, *senha, *phone, *apn;
};
const std::vector<Operadora> &operadoras();

} // namespace Configuracao
