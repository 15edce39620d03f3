// Network configuration: the config documents of ConfigurarInterfaceDeRede and of its MF-e variant
// (four slots separated by "|").
#include "Dispositivo.h"
#include "XmlDoc.h"

#include <algorithm>

namespace emulador {

std::string Dispositivo::configuraRede(bool mfe, const std::string &dados) {
    // Size is checked before any parsing.
    if (dados.size() > TamanhoMaximoDocumento)
        return padrao("12002", "Dados fora do padrão a ser informado: configuração superior a 1.500KB");
    std::vector<std::string> slots;
    // Splits at most four '|'-separated slots. For "A|B": A, B, then two empty slots; 'p' moves
    // past the end so the check below is skipped.
    if (mfe) {
        size_t p = 0;
        for (int i = 0; i < 4; ++i) {
            size_t f = dados.find('|', p);
            slots.push_back(dados.substr(p, f == std::string::npos ? std::string::npos : f - p));
            if (f == std::string::npos) {
                p = dados.size() + 1;
                for (++i; i < 4; ++i)
                    slots.emplace_back();
                break;
            }
            p = f + 1;
        }
        // Finding another '|' after the fourth slot rejects the data, e.g. "A|B|C|D|E|F".
        if (p <= dados.size() && dados.find('|', p) != std::string::npos)
            return padrao("12002", "Dados fora do padrão a ser informado: mais de quatro configurações");
        if (slots[0].empty())
            return padrao("12002",
                          "Dados fora do padrão a ser informado: a primeira configuração está vazia");
    } else {
        // Outside MF-e the whole text is the first and only slot, which may be empty.
        slots.push_back(dados);
    }
    std::string tipoLan;
    for (size_t i = 0; i < slots.size(); ++i) {
        // Empty slots are not validated and are stored as "NA" below.
        if (slots[i].empty())
            continue;
        xmlutil::ResultadoParse r;
        auto doc = xmlutil::Documento::deTexto(slots[i], &r);
        const std::string qual = "configuração " + std::to_string(i + 1);
        if (!doc.valido())
            return padrao("12002", "Dados fora do padrão a ser informado: " + qual + ": " + r.motivo);
        if (xmlutil::nomeDe(doc.raiz()) != "config")
            return padrao("12002", "Dados fora do padrão a ser informado: " + qual +
                                       ": o elemento raiz deve ser config");
        // An ErroXml from the lookups also becomes a 12002 answer.
        try {
            std::string inter = doc.textoPorCaminho({"config", "tipoInter"});
            std::string lan = doc.textoPorCaminho({"config", "tipoLan"});
            static const char *inters[] = {"ETHE", "WIFI", "GPR1", "GPR2"};
            static const char *lans[] = {"DHCP", "PPPOE", "IPFIX"};
            if (std::find(std::begin(inters), std::end(inters), inter) == std::end(inters))
                return padrao("12002", "Dados fora do padrão a ser informado: " + qual + ": tipoInter \"" +
                                           inter + "\" inválido");
            if (std::find(std::begin(lans), std::end(lans), lan) == std::end(lans))
                return padrao("12002", "Dados fora do padrão a ser informado: " + qual + ": tipoLan \"" +
                                           lan + "\" inválido");
            if (lan == "IPFIX" && doc.textoPorCaminho({"config", "lanIP"}).empty())
                return padrao("12002", "Dados fora do padrão a ser informado: " + qual + ": IPFIX sem lanIP");
            // Only the first slot's tipoLan goes into the device's state.
            if (i == 0)
                tipoLan = lan;
        } catch (const xmlutil::ErroXml &er) {
            return padrao("12002", std::string("Dados fora do padrão a ser informado: ") + er.what());
        }
    }
    // State changes only after every slot passed, so a rejected configuration leaves the previous
    // one intact.
    for (size_t i = 0; i < 4; ++i)
        e_.redes[i] = i < slots.size() && !slots[i].empty() ? slots[i] : "NA";
    if (!tipoLan.empty())
        e_.tipoLan = tipoLan;
    registra("SAT", "info", "interface de rede configurada");
    return padrao("12000", "Rede Configurada com Sucesso");
}

} // namespace emulador
