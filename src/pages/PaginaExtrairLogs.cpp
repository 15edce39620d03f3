#include "pages/PaginaExtrairLogs.h"

#include "logic/Logs.h"

void PaginaExtrairLogs::decodificaResposta() {
    std::optional<QString> secao;
    try {
        secao = Logs::secaoLog(estado_.RetornoMFE);
    } catch (const std::exception &) {
        return; // a reply that cannot be decoded is shown as it came
    }
    if (!secao)
        return;
    adicionaRespostaEmPartes(*secao);
    // The end of the log is what the user looks at first.
    respostaAbreNoFim();
}
