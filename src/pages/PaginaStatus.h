// Pages 5 (ConsultarStatusOperacional) and 15 (ConsultarStatusOperacionalMFE): the activation code page with
// a sub-page "Painel" (TSPainel_5, TSPainel_15) that shows the device at a glance after a successful call.
#pragma once

#include "logic/PainelStatus.h"
#include "pages/PaginaOperacao.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;

// Draws the indicators PainelStatus gives: a colour chip, the caption and the value of each, and the
// memory as a bar. It decides nothing.
class PainelDispositivo : public QWidget {
    Q_OBJECT
public:
    // 'pagina' ends the controls' object names (LblPainelMemoria_15, BarPainelMemoria_15, ...).
    PainelDispositivo(int pagina, QWidget *pai = nullptr);
    void mostra(const QList<PainelStatus::Item> &itens);
    // The colour drawn for each judgement.
    static QColor cor(PainelStatus::Cor c);

private:
    struct Linha {
        QLabel *chip, *rotulo, *valor;
    };
    QList<Linha> linhas_; // in the order of PainelStatus::Indicador
    QProgressBar *barra_;
};

class PaginaStatus : public PaginaCodigo {
    Q_OBJECT
public:
    PaginaStatus(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);
    PainelDispositivo *painel() const { return painel_; }

protected:
    void respostaMostrada() override;

private:
    PainelDispositivo *painel_;
    QWidget *aba_;
};
