// Blocking by the taxpayer, unblocking and the software update.
#include "emulator/Dispositivo.h"

#include <cstdio>
#include <cstdlib>

namespace emulador {

std::string Dispositivo::bloqueia() {
    // A second block is refused with 16002 and changes nothing; desbloqueia likewise refuses 17099
    // when not blocked.
    if (e_.bloqueado)
        return padrao("16002", "Equipamento SAT já está bloqueado");
    e_.bloqueado = true;
    registra("SAT", "info", "equipamento bloqueado pelo contribuinte");
    return padrao("16000", "Equipamento SAT bloqueado com sucesso.");
}

std::string Dispositivo::desbloqueia() {
    if (!e_.bloqueado)
        return padrao("17099", "Erro desconhecido: o equipamento não está bloqueado");
    e_.bloqueado = false;
    registra("SAT", "info", "equipamento desbloqueado");
    return padrao("17000", "Equipamento SAT desbloqueado com sucesso.");
}

std::string Dispositivo::atualiza() {
    int a = 1, b = 0, c = 0;
    // Parts that sscanf cannot read keep the defaults 1, 0 and 0.
    std::sscanf(e_.versaoSB.c_str(), "%d.%d.%d", &a, &b, &c);
    // Only the last part is incremented, carrying into the middle one: "01.02.99" becomes
    // "01.03.00".
    if (++c > 99) {
        c = 0;
        ++b;
    }
    char v[40];
    // Each part is printed as two digits, modulo 100 and without sign, so a middle part carried to
    // 100 is printed as "00".
    std::snprintf(v, sizeof v, "%02d.%02d.%02d", std::abs(a % 100), std::abs(b % 100), std::abs(c % 100));
    e_.versaoSB = v;
    registra("SAT", "info", "software básico atualizado para " + e_.versaoSB);
    return padrao("14000", "Software Atualizado com Sucesso");
}

} // namespace emulador
