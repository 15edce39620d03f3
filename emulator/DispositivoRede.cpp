// Network configuration: the config documents of ConfigurarInterfaceDeRede and of its MF-e variant
// (four slots separated by "|"), checked as a device checks them, kept, and what the status shows of them.
#include "emulator/Dispositivo.h"
#include "xmlutil/XmlDoc.h"

#include <algorithm>

namespace emulador {

namespace {

// The values of one configuration document that the checks and the status need.
struct ConfigRede {
    std::string tipoInter, tipoLan, ip, mascara, gateway, dns1, dns2, prioridade;
};

struct ErroRede {
    std::string motivo;
};

bool ipv4(const std::string &s) {
    const std::vector<std::string> partes = divide(s, '.');
    return partes.size() == 4 && std::all_of(partes.begin(), partes.end(), [](const std::string &parte) {
               return soDigitos(parte, 1, 3) && std::stoi(parte) <= 255;
           });
}

// "192.168.0.5" as the status shows an address: "192.168.000.005".
std::string comZeros(const std::string &ip) {
    // Each part is left-padded with zeros to three characters; a part longer than three is kept as
    // it is.
    std::string r;
    for (const std::string &parte : divide(ip, '.'))
        r += std::string(3 - std::min<size_t>(3, parte.size()), '0') + parte + '.';
    r.pop_back(); // the separator after the last part
    return r;
}

// One configuration document; ErroRede says what is wrong with it.
ConfigRede leConfiguracao(const std::string &texto) {
    xmlutil::ResultadoParse r;
    auto doc = xmlutil::Documento::deTexto(texto, &r);
    if (!doc.valido())
        throw ErroRede{r.motivo};
    if (xmlutil::nomeDe(doc.raiz()) != "config")
        throw ErroRede{"o elemento raiz deve ser config"};
    // Errors from the path lookup become ErroRede messages prefixed with the element's name.
    auto valor = [&](const char *nome) {
        try {
            return doc.textoPorCaminho({"config", nome});
        } catch (const xmlutil::ErroXml &e) {
            throw ErroRede{std::string(nome) + ": " + e.what()};
        }
    };
    // The value must be one of validos. When the element is optional, an empty value is also
    // accepted and returned as empty.
    auto umDe = [&](const char *nome, std::initializer_list<const char *> validos, bool obrigatorio = true) {
        const std::string v = valor(nome);
        if ((v.empty() && !obrigatorio) || std::find(validos.begin(), validos.end(), v) != validos.end())
            return v;
        throw ErroRede{std::string(nome) + " \"" + v + "\" inválido"};
    };
    auto endereco = [&](const char *nome, bool obrigatorio) {
        const std::string v = valor(nome);
        if ((v.empty() && !obrigatorio) || ipv4(v))
            return v;
        throw ErroRede{std::string(nome) + " \"" + v + "\" não é um endereço IPv4"};
    };
    ConfigRede c;
    c.tipoInter = umDe("tipoInter", {"ETHE", "WIFI", "GPR1", "GPR2"});
    c.tipoLan = umDe("tipoLan", {"DHCP", "PPPOE", "IPFIX"});
    // Only a fixed IP requires lanIP and lanMask. Any address given, required or not, must be
    // IPv4.
    const bool fixo = c.tipoLan == "IPFIX";
    c.ip = endereco("lanIP", fixo);
    c.mascara = endereco("lanMask", fixo);
    c.gateway = endereco("lanGW", false);
    c.dns1 = endereco("lanDNS1", false);
    c.dns2 = endereco("lanDNS2", false);
    // A value counts as filled when it has any character besides space, tab, CR or LF.
    auto preenchido = [&](const char *nome) {
        const std::string v = valor(nome);
        return v.find_first_not_of(" \t\r\n") != std::string::npos;
    };
    umDe("seg", {"NONE", "WEP", "WPA-PERSONAL", "WPA-ENTERPRISE"}, false);
    if (c.tipoLan == "PPPOE" && !preenchido("usuario"))
        throw ErroRede{"PPPOE sem usuario"};
    // rfind at position 0 is a prefix test, so it covers GPR1 and GPR2.
    if (c.tipoInter.rfind("GPR", 0) == 0 && !preenchido("APN"))
        throw ErroRede{"rede celular sem APN"};
    // Only proxy "1" requires a proxy address and a port of one to five digits not above 65535.
    if (umDe("proxy", {"0", "1", "2"}, false) == "1") {
        endereco("proxy_ip", true);
        const std::string porta = valor("proxy_porta");
        if (!soDigitos(porta, 1, 5) || std::stoi(porta) > 65535)
            throw ErroRede{"proxy_porta \"" + porta + "\" inválida"};
    }
    c.prioridade = umDe("prioridade", {"0", "1", "2", "3"}, false);
    return c;
}

} // namespace

std::string Dispositivo::configuraRede(bool mfe, const std::string &dados) {
    auto recusa = [&](const std::string &motivo) {
        registra("SAT", "erro", "configuração de rede recusada: " + motivo);
        return padrao("12002", "Dados fora do padrão a ser informado: " + motivo);
    };
    if (dados.size() > TamanhoMaximoDocumento)
        return recusa("configuração superior a 1.500KB");
    std::vector<std::string> slots;
    // The MF-e text is split on "|" into at most four slots; resize pads missing ones with empty
    // strings. The first slot must be filled.
    if (mfe) {
        slots = divide(dados, '|');
        if (slots.size() > 4)
            return recusa("mais de quatro configurações");
        slots.resize(4);
        if (slots[0].empty())
            return recusa("a primeira configuração está vazia");
    } else {
        slots.push_back(dados);
    }
    std::string tipoLan;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].empty())
            continue;
        try {
            // Every filled slot is parsed before any state changes, so one bad slot rejects the
            // whole request. Only the first slot's tipoLan is kept.
            const ConfigRede c = leConfiguracao(slots[i]);
            if (i == 0)
                tipoLan = c.tipoLan;
        } catch (const ErroRede &e) {
            return recusa("configuração " + std::to_string(i + 1) + ": " + e.motivo);
        }
    }
    for (size_t i = 0; i < 4; ++i)
        e_.redes[i] = i < slots.size() && !slots[i].empty() ? slots[i] : "NA";
    e_.tipoLan = tipoLan;
    registra("SAT", "info", "interface de rede configurada");
    return padrao("12000", "Rede Configurada com Sucesso");
}

Dispositivo::RedeEmUso Dispositivo::redeEmUso() const {
    RedeEmUso r;
    bool primeira = true;
    // The stored texts are parsed again on every call, and a text that no longer parses is
    // skipped.
    for (const std::string &texto : e_.redes) {
        if (texto == "NA")
            continue;
        ConfigRede c;
        try {
            c = leConfiguracao(texto);
        } catch (const ErroRede &) {
            continue;
        }
        // The first network, unless another one comes first by its priority.
        if (primeira || c.prioridade == "0")
            r.canal = c.tipoInter;
        primeira = false;
        // The address fields are filled only from an Ethernet network with a fixed IP; a later
        // such network overwrites an earlier one. Otherwise they stay empty.
        if (c.tipoInter == "ETHE" && c.tipoLan == "IPFIX") {
            r.ip = comZeros(c.ip);
            r.mascara = comZeros(c.mascara);
            r.gateway = c.gateway.empty() ? "" : comZeros(c.gateway);
            r.dns1 = c.dns1.empty() ? "" : comZeros(c.dns1);
            r.dns2 = c.dns2.empty() ? "" : comZeros(c.dns2);
        }
    }
    return r;
}

} // namespace emulador
