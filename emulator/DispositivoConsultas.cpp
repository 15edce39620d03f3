// Queries: the device, its operational status, an earlier session's reply (and the last fiscal one's),
// the event log.
#include "emulator/Dispositivo.h"

#include <string>
#include <vector>

namespace emulador {

namespace {
// A network configuration as the status shows it: the Wi-Fi key and the PPPoE and proxy passwords it
// holds are masked (the device keeps them, it does not give them back).
std::string semSegredos(std::string s) {
    // For each of the three tag names, the text between every opening tag and its closing tag
    // becomes eight asterisks. For example, "<senha>abc</senha>" becomes
    // "<senha>********</senha>"; empty content stays empty.
    for (const char *nome : {"codigo", "senha", "proxy_senha"}) {
        const std::string abre = std::string("<") + nome + ">", fecha = std::string("</") + nome + ">";
        for (size_t p = 0; (p = s.find(abre, p)) != std::string::npos;) {
            p += abre.size();
            size_t fim = s.find(fecha, p);
            // An opening tag with no closing tag after it ends the scan for that name.
            if (fim == std::string::npos)
                break;
            if (fim > p) {
                s.replace(p, fim - p, "********");
                // The replacement changed the string's length, so fim is moved to the end of the
                // mask before the scan continues after the closing tag.
                fim = p + 8;
            }
            p = fim + fecha.size();
        }
    }
    return s;
}
} // namespace

std::string Dispositivo::consultarSAT() {
    return padrao("08000", "SAT em operação");
}

std::string Dispositivo::status(bool mfe) {
    const std::string agora = dataHora(agora_);
    // Before any communication has happened, the last-communication field shows the current time.
    const std::string ultima = e_.ultimaComunicacao ? dataHora(e_.ultimaComunicacao) : agora;
    std::string emissaoCert, vencimentoCert;
    // The certificate dates stay empty when the stored certificate cannot be read, as before
    // activation; the ErroCripto is swallowed.
    try {
        const Certificado c = Certificado::le(e_.certificadoPem);
        emissaoCert = c.emissao();
        vencimentoCert = c.vencimento();
    } catch (const ErroCripto &) {
    }
    // Every CF-e is transmitted as it is emitted: none waits in memory.
    const std::string semPendentes(44, '0');
    const RedeEmUso rede = redeEmUso();
    // Each field's meaning is its position after the standard reply, so adding or reordering
    // entries changes the reply's layout.
    std::vector<std::string> f = {e_.serie,
                                  e_.tipoLan,
                                  rede.ip,
                                  e_.mac,
                                  rede.mascara,
                                  rede.gateway,
                                  rede.dns1,
                                  rede.dns2,
                                  "CONECTADO",
                                  "ALTO",
                                  "4 GB",
                                  std::to_string(e_.memoriaUsadaKB) + " KB",
                                  agora,
                                  e_.versaoSB,
                                  e_.versaoLayout,
                                  e_.ultimoCFe,
                                  semPendentes,
                                  semPendentes,
                                  e_.ultimaTransmissao ? dataHora(e_.ultimaTransmissao) : "",
                                  ultima,
                                  emissaoCert,
                                  vencimentoCert,
                                  e_.bloqueado ? "2" : "0"};
    std::string r = padrao("10000", "Resposta com Sucesso");
    for (const auto &x : f)
        r += "|" + x;
    if (!mfe)
        return r;
    // "NA" slots pass unchanged. Any other slot has its secrets masked, then every quote or
    // backslash preceded by a backslash.
    auto escapa = [](const std::string &s) {
        if (s == "NA")
            return s;
        std::string o;
        for (char c : semSegredos(s)) {
            if (c == '"' || c == '\\')
                o += '\\';
            o += c;
        }
        return o;
    };
    // The MF-e variant appends these fields after the common ones and ends the reply with a
    // trailing "|".
    std::vector<std::string> x = {std::to_string(cfg_.ambiente),
                                  uf(),
                                  "3",
                                  "1",
                                  rede.canal,
                                  escapa(e_.redes[0]),
                                  escapa(e_.redes[1]),
                                  escapa(e_.redes[2]),
                                  escapa(e_.redes[3]),
                                  "VIVO",
                                  "4G",
                                  "89551012345678901234",
                                  "5585999990000",
                                  "",
                                  "",
                                  "00000000000000",
                                  "00000000000000",
                                  e_.mac,
                                  e_.macWifi,
                                  e_.imei,
                                  "-3.731862,-38.526670",
                                  agora,
                                  "5",
                                  "-3.7320,-38.5270",
                                  agora,
                                  "500",
                                  "7",
                                  "18",
                                  "0",
                                  "0"};
    for (const auto &v : x)
        r += "|" + v;
    return r + "|";
}

std::string Dispositivo::numeroSessao(int n) {
    std::string r;
    // The current session's own number is never answered from the callback. When respostaAnterior
    // is unset or finds nothing, the reply is 11003.
    if (n != std::stoi(sessao_) && respostaAnterior && respostaAnterior(n, r))
        return r;
    return padrao("11003", "Sessão não existe");
}

std::string Dispositivo::ultimaSessaoFiscal() {
    std::string r;
    // A negative ultimaSessaoFiscal means no sale or cancellation has been recorded.
    if (e_.ultimaSessaoFiscal >= 0 && respostaFiscal && respostaFiscal(r))
        return r;
    return padrao("11003", "Sessão não existe: nenhuma venda ou cancelamento");
}

std::string Dispositivo::extraiLogs() {
    // The extraction is registered before the log is read.
    registra("SAT", "info", "extração do log");
    std::string t;
    // Every line, the last included, ends with CRLF, and the whole text is sent in Base64.
    for (const auto &l : e_.log)
        t += l + "\r\n";
    return padrao("15000", "Transferência completa") + "|" + base64(t);
}

} // namespace emulador
