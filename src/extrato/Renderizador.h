// Drawing a receipt: one QPainter drawing for every device (a PDF, a PNG image, a printer, a preview).
// The receipt is laid out on the dot grid of a 203 dpi thermal printer and scaled to the device's
// resolution, so the codes keep whole dots on the printer's grid and the PDF stays sharp (everything is
// drawn as text and rectangles). Qt Gui only: a QGuiApplication must exist (fonts need one).
#pragma once

#include "extrato/Simbolos.h"
#include "logic/Extrato.h"

#include <QImage>
#include <QList>
#include <QString>
#include <limits>

class QPainter;

namespace Renderizador {

// A vertical slice of the receipt, in dots: [inicio, fim).
struct Faixa {
    int inicio = 0, fim = std::numeric_limits<int>::max();
};

// The receipt placed on the dot grid: where each line goes, its codes encoded.
class Diagramacao {
public:
    explicit Diagramacao(const Extrato::Modelo &modelo);

    int largura() const { return largura_; } // in dots
    int altura() const { return altura_; }
    double larguraMm() const;
    double alturaMm() const;

    // Slices of at most 'alturaMaxima' dots that together make the receipt, cut between lines.
    QList<Faixa> paginas(int alturaMaxima) const;

    // Draws the slice with its top at the painter's origin, scaled from dots to the device's resolution
    // (its logical dpi; a painter already scaled by the caller, as a preview's zoom, scales on top).
    void desenha(QPainter &p, const Faixa &faixa = {}) const;

    // Codes that could not be made (the place is left blank with the reason written there).
    QStringList avisos() const;

private:
    struct Peca {
        int y = 0, altura = 0;
        Extrato::Linha linha;
        Simbolos::Simbolo simbolo;
        int modulo = 0; // dots per module of a code
    };
    void desenhaTexto(QPainter &p, const Peca &peca) const;
    void desenhaSimbolo(QPainter &p, const Peca &peca) const;

    QList<Peca> pecas_;
    int largura_ = 0, altura_ = 0, margemTexto_ = 0;
};

// The receipt as an image at 'dpi' (203 by default: one pixel per printer dot), white background.
QImage imagem(const Extrato::Modelo &modelo, int dpi = Extrato::Grade::Dpi);

// A PDF page may not be longer than 200 inches: 5 m of receipt per page stays inside that.
constexpr double AlturaMaximaPaginaPdfMm = 5000;

// The receipt as a PDF: the paper width, one page as long as the receipt; a receipt longer than
// 'alturaMaximaMm' is cut into pages between lines.
QByteArray pdf(const Extrato::Modelo &modelo, double alturaMaximaMm = AlturaMaximaPaginaPdfMm);

// Writes the PNG or PDF file (never half-written); false and, in 'erro', a sentence for the user on failure.
bool salvaPng(const Extrato::Modelo &modelo, const QString &caminho, QString *erro = nullptr);
bool salvaPdf(const Extrato::Modelo &modelo, const QString &caminho, QString *erro = nullptr);

} // namespace Renderizador
