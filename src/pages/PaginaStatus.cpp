#include "pages/PaginaStatus.h"

#include "logic/StatusOperacional.h"

void PaginaStatus::decodificaResposta() {
    for (const QString &l : StatusOperacional::linhasStatus(estado_.RetornoMFE))
        adicionaResposta(l);
}

void PaginaStatusMFE::decodificaResposta() {
    for (const QString &l : StatusOperacional::linhasStatusMFE(estado_.RetornoMFE))
        adicionaResposta(l);
}
