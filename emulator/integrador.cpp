// integrador-emulador: plays the Integrador middleware. It watches the Input folder, answers each
// request file through the emulated device and writes the reply file to Output.
#include "emulator/Armazem.h"
#include "xmlutil/XmlDoc.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Set from the signal handler and read by the main loop on each turn; being atomic, the handler's
// write is seen by the loop.
std::atomic<bool> g_parar{false};
void aoSinal(int) {
    g_parar = true;
}

struct Opcoes {
    fs::path pasta;
    fs::path dispositivo;
    int atrasoMs = 0;
    bool semResposta = false;
};

// Uses WINEPREFIX when set and non-empty; otherwise uses $HOME/.wine, or ./.wine without HOME.
fs::path pastaPadrao() {
    const char *wine = std::getenv("WINEPREFIX");
    fs::path base =
        wine && *wine ? fs::path(wine) : fs::path(std::getenv("HOME") ? std::getenv("HOME") : ".") / ".wine";
    return base / "drive_c" / "Integrador";
}

// /proc/self/exe exists only on Linux; where it cannot be read, the current folder is used
// instead.
fs::path pastaDoPrograma() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : p.parent_path();
}

// Local wall-clock time as HH:MM:SS, used only to prefix console lines.
std::string agora() {
    auto t = system_clock::to_time_t(system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%H:%M:%S", &tm);
    return b;
}

struct Requisicao {
    std::string identificador, metodo;
    std::map<std::string, std::string> parametros;
};

// The root must be Integrador. The identifier may be empty, and main then takes it from the file
// name.
Requisicao le(const xmlutil::Documento &d) {
    Requisicao r;
    xmlNode *raiz = d.raiz();
    if (xmlutil::nomeDe(raiz) != "Integrador")
        throw xmlutil::ErroXml("o elemento raiz deve ser Integrador");
    r.identificador = d.textoPorCaminho({"Integrador", "Identificador", "Valor"});
    xmlNode *metodo = d.primeiro("//Integrador/Componente/Metodo");
    if (!metodo)
        throw xmlutil::ErroXml("falta Integrador/Componente/Metodo");
    // A Metodo without a Nome attribute gives an empty name, which responde refuses as unknown.
    r.metodo = d.atributo(metodo, "Nome").value_or("");
    for (xmlNode *ps : xmlutil::filhosElementos(metodo))
        if (xmlutil::nomeDe(ps) == "Parametros")
            for (xmlNode *p : xmlutil::filhosElementos(ps)) {
                // Each child of a Parametros element is one parameter, read from its Nome and
                // Valor children. A missing Nome stores the value under the empty name.
                std::string nome, valor;
                for (xmlNode *c : xmlutil::filhosElementos(p)) {
                    if (xmlutil::nomeDe(c) == "Nome")
                        nome = d.texto(c);
                    else if (xmlutil::nomeDe(c) == "Valor")
                        valor = d.texto(c);
                }
                // Beyond the largest document the device takes, the rest is never read.
                if (valor.size() > emulador::TamanhoMaximoDocumento + 1)
                    valor.resize(emulador::TamanhoMaximoDocumento + 1);
                // With a repeated name, the last value wins.
                r.parametros[nome] = std::move(valor);
            }
    return r;
}

// The whole text must be consumed: "12" passes, while "12a" stops at 2 of 3 characters and fails.
// An empty value or one out of int range throws from stoi and is reported the same way.
int inteiro(const Requisicao &r, const std::string &nome) {
    auto it = r.parametros.find(nome);
    if (it == r.parametros.end())
        throw xmlutil::ErroXml("falta o parâmetro " + nome);
    try {
        size_t n = 0;
        int v = std::stoi(it->second, &n);
        if (n != it->second.size())
            throw std::invalid_argument("");
        return v;
    } catch (const std::exception &) {
        throw xmlutil::ErroXml("o parâmetro " + nome + " não é um número inteiro: \"" + it->second + "\"");
    }
}

// The value is moved out, so a second read of the same name gives an empty string. A missing
// parameter is also empty, unlike inteiro, which refuses it.
std::string texto(Requisicao &r, const std::string &nome) {
    auto it = r.parametros.find(nome);
    return it == r.parametros.end() ? std::string() : std::move(it->second);
}

// Answers one request through the device: the reply string.
std::string responde(emulador::Armazem &a, const emulador::Ajustes &aj, Requisicao &r) {
    // The device operation to call, and the names of the text and integer parameters in the
    // positional order chama takes them.
    struct Forma {
        const char *op;
        std::vector<const char *> textos, inteiros;
    };
    // Each request method maps to a device operation; ConsultarMFe is an alias of ConsultarSAT.
    static const std::map<std::string, Forma> formas = {
        {"ConsultarMFe", {"ConsultarSAT", {}, {}}},
        {"ConsultarSAT", {"ConsultarSAT", {}, {}}},
        {"AtivarSAT", {"AtivarSAT", {"codigoDeAtivacao", "CNPJ"}, {"subComando", "cUF"}}},
        {"AssociarAssinatura",
         {"AssociarAssinatura", {"codigoDeAtivacao", "cnpjValue", "assinaturaCNPJs"}, {}}},
        {"TesteFimAFim", {"TesteFimAFim", {"codigoDeAtivacao", "dadosVenda"}, {}}},
        {"EnviarDadosVenda", {"EnviarDadosVenda", {"codigoDeAtivacao", "dadosVenda"}, {}}},
        {"CancelarUltimaVenda",
         {"CancelarUltimaVenda", {"codigoDeAtivacao", "chave", "dadosCancelamento"}, {}}},
        {"ConsultarStatusOperacional", {"ConsultarStatusOperacional", {"codigoDeAtivacao"}, {}}},
        {"ConsultarStatusOperacionalMFE", {"ConsultarStatusOperacionalMFE", {"codigoDeAtivacao"}, {}}},
        {"ConsultarNumeroSessao", {"ConsultarNumeroSessao", {"codigoDeAtivacao"}, {"cNumeroDeSessao"}}},
        {"ConsultarUltimaSessaoFiscal", {"ConsultarUltimaSessaoFiscal", {"codigoDeAtivacao"}, {}}},
        {"ConfigurarInterfaceDeRede",
         {"ConfigurarInterfaceDeRede", {"codigoDeAtivacao", "dadosConfiguracao"}, {}}},
        {"ConfigurarInterfaceDeRedeMFE",
         {"ConfigurarInterfaceDeRedeMFE", {"codigoDeAtivacao", "dadosConfiguracao"}, {}}},
        {"BloquearSAT", {"BloquearSAT", {"codigoDeAtivacao"}, {}}},
        {"DesbloquearSAT", {"DesbloquearSAT", {"codigoDeAtivacao"}, {}}},
        {"AtualizarSoftwareSAT", {"AtualizarSoftwareSAT", {"codigoDeAtivacao"}, {}}},
        {"ExtrairLogs", {"ExtrairLogs", {"codigoDeAtivacao"}, {}}},
        {"TrocarCodigoDeAtivacao",
         {"TrocarCodigoDeAtivacao", {"codigoDeAtivacao", "novoCodigo", "confNovoCodigo"}, {"opcao"}}},
    };
    auto f = formas.find(r.metodo);
    if (f == formas.end())
        throw xmlutil::ErroXml("método desconhecido: \"" + r.metodo + "\"");
    std::vector<std::string> t;
    std::vector<int> n;
    for (const char *p : f->second.textos)
        t.push_back(texto(r, p));
    for (const char *p : f->second.inteiros)
        n.push_back(inteiro(r, p));
    // numeroSessao is required for every method, and it is read after the method's own parameters.
    const int sessao = inteiro(r, "numeroSessao");
    // The device's answer passes through aplicaFalhas with the same settings, operation and
    // session.
    return emulador::aplicaFalhas(aj, f->second.op, sessao, a.chama(aj.cfg, f->second.op, sessao, t, n));
}

// fs::rename throws on failure; main catches that and logs it.
void gravaResposta(const fs::path &saida, const std::string &nome, const std::string &conteudo) {
    // A temporary name that does not end in ".xml", then a rename: a reader never sees half a file.
    fs::path tmp = saida / (nome + ".parcial");
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << conteudo;
    }
    fs::rename(tmp, saida / nome);
}

std::string documento(const std::string &id, const std::string &metodo, const std::string *retorno,
                      const std::string *erro) {
    // A fixed layout with CRLF line ends: Codigo is EE when there is an error, AP otherwise.
    std::string d =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Integrador>\r\n  <Identificador>\r\n    <Valor>" +
        xmlutil::escapaTexto(id) +
        "</Valor>\r\n  </Identificador>\r\n  <IntegradorResposta>\r\n    <Codigo>" + (erro ? "EE" : "AP") +
        "</Codigo>\r\n    <Valor>" + (erro ? "Erro no processamento" : "Arquivo processado") +
        "</Valor>\r\n  </IntegradorResposta>\r\n  <Componente Nome=\"MF-e\">\r\n    <Metodo Nome=\"" +
        xmlutil::escapaTexto(metodo) + "\"/>\r\n  </Componente>\r\n";
    // Both parts are optional here; main always passes exactly one of them.
    if (retorno)
        d += "  <Resposta>\r\n    <retorno>" + xmlutil::escapaTexto(*retorno) +
             "</retorno>\r\n  </Resposta>\r\n";
    if (erro)
        d += "  <Erro>\r\n    <Codigo>EE</Codigo>\r\n    <Valor>" + xmlutil::escapaTexto(*erro) +
             "</Valor>\r\n  </Erro>\r\n";
    return d + "</Integrador>\r\n";
}

// A request file is named after its method and identifier: the identifier for the reply to a request
// whose document gives none.
std::string identificadorDoNome(const fs::path &arq) {
    // Takes the trailing digits of the stem: "EnviarDadosVenda-123" gives "123", an all-digit
    // "456" gives itself, and "abc" gives "0".
    const std::string nome = arq.stem().string();
    const size_t p = nome.find_last_not_of("0123456789");
    const std::string digitos = p == std::string::npos ? nome : nome.substr(p + 1);
    return digitos.empty() ? "0" : digitos;
}

// Replies a killed emulator left half written.
void removeParciais(const fs::path &saida) {
    // Errors are ignored; a missing folder simply yields no entries.
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(saida, ec))
        if (e.path().extension() == ".parcial")
            fs::remove(e.path(), ec);
}

// The size and modification time last seen for a file, and when it was first seen that way.
struct Visto {
    uintmax_t tamanho = 0;
    fs::file_time_type alteracao;
    steady_clock::time_point desde;
};

int uso() {
    std::cerr
        << "uso: integrador-emulador [--pasta DIR] [--dispositivo DIR] [--atraso-ms N] [--sem-resposta]\n";
    return 2;
}

} // namespace

// Run as a loop: scan Input, take each ready request in name order, remove it, answer it, then
// write the reply to Output.
int main(int argc, char **argv) {
    Opcoes o;
    o.pasta = pastaPadrao();
    // MFE_EMULADOR_DIR replaces the default device folder, and --dispositivo replaces both.
    const char *dev = std::getenv("MFE_EMULADOR_DIR");
    o.dispositivo =
        dev && *dev ? fs::path(dev) : fs::path(emulador::pastaPadraoDispositivo(pastaDoPrograma()));
    // An unknown option, or one missing its value, prints the usage and exits with 2. A
    // non-numeric --atraso-ms gives 0, meaning no delay.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--pasta" && i + 1 < argc)
            o.pasta = argv[++i];
        else if (a == "--dispositivo" && i + 1 < argc)
            o.dispositivo = argv[++i];
        else if (a == "--atraso-ms" && i + 1 < argc)
            o.atrasoMs = std::atoi(argv[++i]);
        else if (a == "--sem-resposta")
            o.semResposta = true;
        else
            return uso();
    }
    std::signal(SIGINT, aoSinal);
    std::signal(SIGTERM, aoSinal);
    xmlutil::inicializa();
    const fs::path entrada = o.pasta / "Input", saida = o.pasta / "Output";
    std::error_code ec;
    fs::create_directories(entrada, ec);
    fs::create_directories(saida, ec);
    if (ec) {
        std::cerr << "integrador-emulador: não foi possível criar " << entrada << " e " << saida << ": "
                  << ec.message() << "\n";
        return 1;
    }
    // Cleared before the loop, so only leftovers from an earlier run are removed.
    removeParciais(saida);
    emulador::Armazem armazem(o.dispositivo.string());
    std::cout << "integrador-emulador: pronto em " << o.pasta.string() << " (dispositivo em "
              << o.dispositivo.string() << ")" << std::endl;

    std::map<fs::path, Visto> vistos;
    while (!g_parar) {
        bool trabalhou = false;
        std::vector<fs::path> arquivos;
        // A listing error leaves this turn with no files. Sorting then handles requests in path
        // order.
        for (const auto &e : fs::directory_iterator(entrada, ec))
            if (e.is_regular_file(ec) && e.path().extension() == ".xml")
                arquivos.push_back(e.path());
        std::sort(arquivos.begin(), arquivos.end());
        for (const fs::path &arq : arquivos) {
            // A file removed between listing and here fails these calls and is skipped.
            auto tam = fs::file_size(arq, ec);
            auto alt = fs::last_write_time(arq, ec);
            if (ec)
                continue;
            xmlutil::ResultadoParse pr;
            // Every file is parsed on every turn; a valid one is answered at once.
            auto doc = xmlutil::Documento::deArquivo(arq, &pr, xmlutil::Modo::BytesOriginais);
            const auto agoraMs = steady_clock::now();
            auto &v = vistos[arq];
            // An unreadable file is first recorded, and the record is renewed whenever its size or
            // time changes. Only after it has stayed the same for a full second is it answered as
            // an error.
            if (!doc.valido()) {
                // A writer may still be at it: wait until the file has been still for a second.
                if (v.tamanho != tam || v.alteracao != alt) {
                    v = {tam, alt, agoraMs};
                    continue;
                }
                if (agoraMs - v.desde < seconds(1))
                    continue;
            }
            // Dropped so that a later file with the same path starts fresh.
            vistos.erase(arq);
            trabalhou = true;
            Requisicao req;
            std::string erro, retorno;
            // Any exception from parsing, reading the request, loading the settings or the device
            // becomes the error reply. req keeps whatever was read before the failure.
            try {
                if (!doc.valido())
                    throw xmlutil::ErroXml(pr.motivo + " (linha " + std::to_string(pr.linha) + ")");
                req = le(doc);
                // The settings are reread for each request, so edits to the ini file apply without
                // a restart.
                emulador::Ajustes aj = emulador::leAjustes((o.dispositivo / "mfe-emulador.ini").string());
                retorno = responde(armazem, aj, req);
            } catch (const std::exception &e) {
                erro = std::string("Requisição ilegível (") + arq.filename().string() + "): " + e.what();
            }
            // The request is removed before any reply is written, and also when --sem-resposta
            // suppresses the reply.
            fs::remove(arq, ec);
            // Shows the reply up to the first '|' at or after index 7. For
            // "123456|06000|0000|...", that is "123456|06000"; with no such '|', the whole reply
            // is shown.
            std::cout << agora() << " " << arq.filename().string() << " "
                      << (req.metodo.empty() ? "?" : req.metodo) << " -> "
                      << (erro.empty() ? retorno.substr(0, retorno.find('|', 7)) : "erro: " + erro)
                      << std::endl;
            // With --sem-resposta the request is consumed but no reply file is written.
            if (o.semResposta)
                continue;
            if (o.atrasoMs > 0)
                std::this_thread::sleep_for(milliseconds(o.atrasoMs));
            const std::string id = req.identificador.empty() ? identificadorDoNome(arq) : req.identificador;
            // The clock ticks keep names distinct for repeated requests with the same method and
            // identifier; without a method the prefix is "Erro".
            const std::string nome = (req.metodo.empty() ? std::string("Erro") : req.metodo) + "-" + id +
                                     "-" + std::to_string(system_clock::now().time_since_epoch().count()) +
                                     ".xml";
            // A failed write is only logged; the request is already gone, so it is not retried.
            try {
                gravaResposta(saida, nome,
                              documento(id, req.metodo, erro.empty() ? &retorno : nullptr,
                                        erro.empty() ? nullptr : &erro));
            } catch (const std::exception &e) {
                std::cerr << "integrador-emulador: falha ao gravar a resposta: " << e.what() << std::endl;
            }
        }
        // The loop sleeps 10 ms only after a turn that handled no file; otherwise it scans again
        // at once.
        if (!trabalhou)
            std::this_thread::sleep_for(milliseconds(10));
    }
    std::cout << "integrador-emulador: encerrado" << std::endl;
    return 0;
}
