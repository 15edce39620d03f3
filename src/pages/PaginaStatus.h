// Pages 5 and 15: the operational status, decoded into labelled lines after the reply line.
#pragma once

#include "pages/PaginaOperacao.h"

class PaginaStatus : public PaginaCodigo {
    Q_OBJECT
public:
    using PaginaCodigo::PaginaCodigo;

protected:
    void decodificaResposta() override;
};

class PaginaStatusMFE : public PaginaCodigo {
    Q_OBJECT
public:
    using PaginaCodigo::PaginaCodigo;

protected:
    void decodificaResposta() override;
};
