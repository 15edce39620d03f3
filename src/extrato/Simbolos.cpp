#include "extrato/Simbolos.h"

#include <cmath>
#include <memory>
#include <zint.h>

namespace Simbolos {

namespace {

using Ponteiro = std::unique_ptr<zint_symbol, void (*)(zint_symbol *)>;

// zint's vector output measures 2 units per module at scale 1.
constexpr float UnidadesPorModulo = 2.0f;

int modulos(float unidades) {
    return int(std::lround(unidades / UnidadesPorModulo));
}

Simbolo gera(int simbologia, int correcao, const QByteArray &dados) {
    Simbolo s;
    Ponteiro z(ZBarcode_Create(), ZBarcode_Delete);
    if (!z) {
        s.erro = QStringLiteral("sem memória para o código");
        return s;
    }
    z->symbology = simbologia;
    z->option_1 = correcao;
    z->show_hrt = 0;
    z->scale = 1.0f;
    z->output_options |= BARCODE_NO_QUIET_ZONES; // the renderer leaves its own margins
    z->input_mode = DATA_MODE;                   // the bytes as they are (the content is UTF-8 already)
    const int r = ZBarcode_Encode_and_Buffer_Vector(
        z.get(), reinterpret_cast<const unsigned char *>(dados.constData()), int(dados.size()), 0);
    if (r >= ZINT_ERROR || !z->vector) {
        s.erro = QString::fromLatin1(z->errtxt);
        if (s.erro.isEmpty())
            s.erro = QStringLiteral("zint %1").arg(r);
        return s;
    }
    s.largura = z->width;
    s.altura = simbologia == BARCODE_QRCODE ? z->rows : 1;
    for (const zint_vector_rect *q = z->vector->rectangles; q; q = q->next) {
        QRect b(modulos(q->x), modulos(q->y), modulos(q->width), modulos(q->height));
        if (simbologia != BARCODE_QRCODE)
            b.setRect(b.x(), 0, b.width(), 1);
        s.barras << b;
    }
    return s;
}

} // namespace

Simbolo code128C(const QByteArray &digitos) {
    for (char c : digitos)
        if (c < '0' || c > '9')
            return {0, 0, {}, QStringLiteral("o código de barras só leva dígitos")};
    if (digitos.isEmpty() || digitos.size() % 2)
        return {0, 0, {}, QStringLiteral("o código de barras leva um número par de dígitos")};
    // zint picks set C for a run of an even number of digits: start C, the pairs, check and stop.
    return gera(BARCODE_CODE128, 0, digitos);
}

Simbolo qrCode(const QByteArray &conteudo) {
    return gera(BARCODE_QRCODE, 1, conteudo); // option_1 1: error-correction level L
}

} // namespace Simbolos
