// The receipt's two symbols, made by zint: Code 128 (digits, set C) and the QR code (error correction
// level L), each as the dark rectangles of its modules, for drawing as vectors at any scale.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

namespace Simbolos {

struct Simbolo {
    int largura = 0, altura = 0; // in modules, without quiet zones; a barcode's altura is 1
    QList<QRect> barras;         // dark areas, in modules (for a barcode, each one module high)
    QString erro;                // why the symbol could not be made (then barras is empty)
    bool valido() const { return erro.isEmpty(); }
};

// A barcode of an even number of digits, all in set C.
Simbolo code128C(const QByteArray &digitos);

// A QR code of 'conteudo' (UTF-8 text) at error-correction level L, the smallest version that holds it.
Simbolo qrCode(const QByteArray &conteudo);

} // namespace Simbolos
