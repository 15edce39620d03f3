// Page 7: the device's log, decoded from the reply and listed under it.
#pragma once

#include "pages/PaginaOperacao.h"

class PaginaExtrairLogs : public PaginaCodigo {
    Q_OBJECT
public:
    using PaginaCodigo::PaginaCodigo;

protected:
    void decodificaResposta() override;
};
