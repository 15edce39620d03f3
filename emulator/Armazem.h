// The device's state on disk: one file written atomically, under a file lock, so the driver library and
// the Integrador emulator can drive the same device. Replies of earlier sessions are kept one file each.
#pragma once

#include "emulator/Dispositivo.h"
#include "emulator/Sistema.h"

#include <functional>
#include <string>

namespace emulador {

// The device's folder when none is named (MFE_EMULADOR_DIR, --dispositivo): 'pastaDoPrograma', where the
// library or the Integrador emulator lies, when this process can write there (a build); else, as once
// installed the program folder belongs to root, mfe-emulador in the user's data folder of QuiloraVoda
// ($XDG_DATA_HOME/QuiloraVoda, or ~/.local/share/QuiloraVoda; %LOCALAPPDATA%\QuiloraVoda on Windows). The
// library and the Integrador emulator installed side by side thus drive the same device.
std::string pastaPadraoDispositivo(const std::string &pastaDoPrograma);

class Armazem {
public:
    explicit Armazem(std::string pasta);
    ~Armazem();

    // Runs one call on the current state, under the lock, and saves the state afterwards.
    std::string chama(const Configuracao &cfg, const std::string &op, int sessao,
                      const std::vector<std::string> &textos, const std::vector<int> &inteiros);

    const std::string &pasta() const { return pasta_; }
    std::string arquivoEstado() const { return pasta_ + "/mfe-emulador.estado"; }

    static std::string serializa(const Estado &e);
    static bool desserializa(const std::string &texto, Estado &e);

private:
    void carregaSeMudou();
    void limpaSobras();
    void salva();
    std::string pasta_;
    Estado estado_;
    Estado gravados_; // what the files of their own hold
    bool carregado_ = false;
    bool limpo_ = false; // leftovers of killed processes removed
    sistema::Selo selo_; // of the state file last seen
    sistema::Trava trava_;
};

// Settings of the emulator (.ini): device settings and fault injection.
struct Ajustes {
    Configuracao cfg;
    int atrasoMs = 0;
    std::string forcarOperacao, forcarCodigo;                  // reply with this code for this operation
    std::string respostaCortada, base64Invalido, utf8Invalido; // operations
};
Ajustes leAjustes(const std::string &arquivo);

// A reply with the faults of the settings applied.
std::string aplicaFalhas(const Ajustes &a, const std::string &op, int sessao, std::string resposta);

} // namespace emulador
