/*
 * Lays out a receipt model on a grid of printer dots and draws it to a grayscale image or a PDF.
 * Diagramacao walks the model's blocks and gives each line a vertical piece: one grid line for
 * text, or a barcode or QR code with its margins; a symbol that could not be built keeps one text
 * line and shows its error instead. desenha scales the painter from grid dots to the device's dpi
 * and draws the pieces inside a band. imagem draws the receipt into one image; pdf splits it into
 * pages no taller than a limit, each cut between pieces. The fonts are built once, from font files
 * compiled into resources.
 */
#include "extrato/Renderizador.h"

#include "logic/Arquivos.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <tuple>

static void carregaFontesExtrato() {
    // The font files are read from these resources, so they must be registered before the first
    // addApplicationFont.
    Q_INIT_RESOURCE(extrato_fontes);
}

namespace Renderizador {

namespace {

using namespace Extrato;

// Heights and margins, in dots of the 203 dpi grid.
constexpr int MargemSuperior = 16;
constexpr int MargemInferior = 40; // the paper the printer feeds past the cutter
constexpr int AlturaBarras = 64;   // 8 mm
constexpr int EspacoCodigo = 8;    // above and below a barcode
// Around the QR code: half a centimetre, and never less than the 4 modules of its own quiet zone.
constexpr int MargemQR = 40;

double mmPorPonto() {
    return 25.4 / Grade::Dpi;
}

struct Fontes {
    QFont normal, negrito, italico;
};

// DejaVu Sans Mono, compiled into the program so a receipt looks the same on every machine, sized so that
// a character takes one column of the grid.
const Fontes &fontes() {
    // Built once, on first use; C++ guarantees a single initialisation of a function-local static.
    static const Fontes f = [] {
        carregaFontesExtrato();
        QString familia;
        for (const char *arquivo : {":/extrato/DejaVuSansMono.ttf", ":/extrato/DejaVuSansMono-Bold.ttf",
                                    ":/extrato/DejaVuSansMono-Oblique.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(arquivo));
            // The family comes from the first file that loads; bold and italic are then asked of
            // that family through setBold and setItalic.
            if (familia.isEmpty() && id >= 0)
                familia = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        QFont base = familia.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(familia);
        base.setPixelSize(17);
        base.setHintingPreference(QFont::PreferNoHinting);
        base.setKerning(false);
        // Adds the gap between the font's own advance and one grid column, so every character
        // advances exactly one column and the columns line up.
        base.setLetterSpacing(QFont::AbsoluteSpacing,
                              Grade::PontosPorColuna -
                                  QFontMetricsF(base).horizontalAdvance(QLatin1Char('0')));
        Fontes r{base, base, base};
        r.negrito.setBold(true);
        r.italico.setItalic(true);
        return r;
    }();
    return f;
}

// The largest module, in dots, up to 5 (a 0.6 mm module: the QR code about 4 cm wide), that keeps the
// symbol inside the printable width.
int moduloQR(int modulos, Largura l) {
    // Tries modules of 5, 4, 3 and 2 dots: a 33-module symbol needs 165, 132, 99 or 66 dots. When
    // even 2 does not fit, 1 is returned without checking.
    for (int m = 5; m > 1; --m)
        if (modulos * m <= Grade::larguraUtil(l))
            return m;
    return 1;
}

} // namespace

Diagramacao::Diagramacao(const Modelo &modelo) {
    const Largura l = modelo.opcoes.largura;
    largura_ = Grade::larguraPapel(l);
    // Centres the text columns on the paper: 400 dots of paper and 30 columns of 12 dots give (400
    // - 360) / 2 = 20.
    margemTexto_ = (largura_ - Grade::colunas(l) * Grade::PontosPorColuna) / 2;
    int y = MargemSuperior;
    for (const Bloco &b : modelo.blocos)
        for (const Linha &linha : b.linhas) {
            Peca p;
            p.y = y;
            p.linha = linha;
            // Also the height kept when a symbol is not valid, since its error is then printed as
            // one text line.
            p.altura = Grade::PontosPorLinha;
            if (linha.tipo == Elemento::CodigoBarras) {
                p.simbolo = Simbolos::code128C(linha.dados);
                p.modulo = Grade::ModuloCodigoBarras;
                if (p.simbolo.valido())
                    p.altura = EspacoCodigo + AlturaBarras + EspacoCodigo;
            } else if (linha.tipo == Elemento::QRCode) {
                p.simbolo = Simbolos::qrCode(linha.dados);
                p.modulo = moduloQR(p.simbolo.largura, l);
                if (p.simbolo.valido())
                    p.altura = MargemQR + p.simbolo.altura * p.modulo + MargemQR;
            }
            y += p.altura;
            pecas_ << p;
        }
    altura_ = y + MargemInferior;
}

double Diagramacao::larguraMm() const {
    return largura_ * mmPorPonto();
}

double Diagramacao::alturaMm() const {
    return altura_ * mmPorPonto();
}

QList<Faixa> Diagramacao::paginas(int alturaMaxima) const {
    QList<Faixa> r;
    Faixa atual{0, 0};
    for (const Peca &p : pecas_) {
        // A band closes at the start of the piece that would overflow it, provided the band
        // already holds something; a single piece taller than the limit keeps a band of its own
        // rather than being cut. With limit 300, a piece at y 280 of height 32 gives 312 > 300, so
        // the band is [0, 280). Bands never split a piece.
        if (p.y + p.altura - atual.inicio > alturaMaxima && p.y > atual.inicio) {
            atual.fim = p.y;
            r << atual;
            atual.inicio = p.y;
        }
    }
    // The last band runs to the full height, bottom margin included; with no pieces it is the
    // whole receipt.
    atual.fim = altura_;
    r << atual;
    return r;
}

QStringList Diagramacao::avisos() const {
    QStringList r;
    for (const Peca &p : pecas_)
        if (!p.simbolo.valido())
            r << p.simbolo.erro;
    return r;
}

void Diagramacao::desenha(QPainter &p, const Faixa &faixa) const {
    p.save();
    // The device's logical dpi over the grid's: the PDF, at six times the grid, scales by 6; an
    // image's dpi comes from its dots per metre.
    const double escala = double(p.device()->logicalDpiX()) / Grade::Dpi;
    p.scale(escala, escala);
    p.translate(0, -faixa.inicio);
    // The white is limited to the receipt's height even if the band asks for more.
    p.fillRect(QRectF(0, faixa.inicio, largura_, std::min(faixa.fim, altura_) - faixa.inicio), Qt::white);
    for (const Peca &peca : pecas_) {
        if (peca.y + peca.altura <= faixa.inicio || peca.y >= faixa.fim)
            continue;
        if (peca.linha.tipo == Elemento::Texto || !peca.simbolo.valido())
            desenhaTexto(p, peca);
        else
            desenhaSimbolo(p, peca);
    }
    p.restore();
}

void Diagramacao::desenhaTexto(QPainter &p, const Peca &peca) const {
    const Fontes &f = fontes();
    const QString texto = peca.linha.tipo == Elemento::Texto
                              ? peca.linha.texto
                              : QStringLiteral("[código não gerado: ") + peca.simbolo.erro + QLatin1Char(']');
    const QFontMetricsF m(f.normal);
    // Centres the font's ascent plus descent inside the line height and sets the baseline below
    // the ascent.
    const double base = peca.y + (Grade::PontosPorLinha - m.ascent() - m.descent()) / 2 + m.ascent();
    p.setPen(Qt::black);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Normal, bold and normal again, each piece at its own column.
    const qsizetype de = std::clamp<qsizetype>(peca.linha.negritoDe, 0, texto.size());
    const qsizetype ate = std::clamp<qsizetype>(peca.linha.negritoAte, de, texto.size());
    const QFont &comum = peca.linha.italico ? f.italico : f.normal;
    const std::tuple<qsizetype, qsizetype, const QFont *> trechos[] = {
        {0, de, &comum}, {de, ate, &f.negrito}, {ate, texto.size(), &comum}};
    for (const auto &[inicio, fim, fonte] : trechos) {
        if (fim <= inicio)
            continue;
        p.setFont(*fonte);
        // Each piece starts at its own column, so changing font mid-line keeps the monospace
        // alignment.
        p.drawText(QPointF(margemTexto_ + inicio * Grade::PontosPorColuna, base),
                   texto.mid(inicio, fim - inicio));
    }
}

void Diagramacao::desenhaSimbolo(QPainter &p, const Peca &peca) const {
    const Simbolos::Simbolo &s = peca.simbolo;
    const bool barras = peca.linha.tipo == Elemento::CodigoBarras;
    // Centres the symbol: its width in modules times the module size.
    const int x0 = (largura_ - s.largura * peca.modulo) / 2;
    const int y0 = peca.y + (barras ? EspacoCodigo : MargemQR);
    // A barcode's rows are the bar height tall, while QR modules are square.
    const int alturaModulo = barras ? AlturaBarras : peca.modulo;
    // One path, so a PDF viewer shows no seams between neighbouring modules.
    QPainterPath caminho;
    caminho.setFillRule(Qt::WindingFill);
    for (const QRect &b : s.barras)
        caminho.addRect(x0 + b.x() * peca.modulo, y0 + b.y() * alturaModulo, b.width() * peca.modulo,
                        b.height() * alturaModulo);
    // Without antialiasing, module edges fall on whole pixels in the image.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(caminho, Qt::black);
}

QImage imagem(const Modelo &modelo, int dpi) {
    const Diagramacao d(modelo);
    const double escala = double(dpi) / Grade::Dpi;
    // Grey levels are all a receipt has (and a quarter of the memory of colour).
    QImage img(int(std::ceil(d.largura() * escala)), int(std::ceil(d.altura() * escala)),
               QImage::Format_Grayscale8);
    // desenha takes its scale from the image's logical dpi, which comes from these dots per metre,
    // so they must be set before drawing.
    const int pontosPorMetro = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(pontosPorMetro);
    img.setDotsPerMeterY(pontosPorMetro);
    img.fill(Qt::white);
    QPainter p(&img);
    d.desenha(p);
    p.end();
    return img;
}

QByteArray pdf(const Modelo &modelo, double alturaMaximaMm) {
    const Diagramacao d(modelo);
    QByteArray bytes;
    QBuffer saida(&bytes);
    saida.open(QIODevice::WriteOnly);
    QPdfWriter w(&saida);
    // A whole multiple of the grid: every dot is the same number of PDF units.
    w.setResolution(Grade::Dpi * 6);
    w.setCreator(QStringLiteral("QuiloraVoda"));
    w.setTitle(QStringLiteral("Extrato"));
    const QList<Faixa> paginas = d.paginas(int(alturaMaximaMm / mmPorPonto()));
    auto tamanho = [&](const Faixa &f) {
        return QPageSize(QSizeF(d.larguraMm(), (f.fim - f.inicio) * mmPorPonto()), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    };
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page's size is set before the painter begins, since beginning starts that page;
    // later pages get theirs before newPage.
    w.setPageSize(tamanho(paginas.first()));
    QPainter p(&w);
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        if (i > 0) {
            w.setPageSize(tamanho(paginas[i]));
            w.newPage();
        }
        d.desenha(p, paginas[i]);
    }
    p.end();
    return bytes;
}

bool salvaPng(const Modelo &modelo, const QString &caminho, QString *erro) {
    QByteArray bytes;
    QBuffer saida(&bytes);
    saida.open(QIODevice::WriteOnly);
    // The PNG is encoded in memory first, so a failed encoding writes no file.
    if (!imagem(modelo).save(&saida, "PNG")) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gerar a imagem do extrato.");
        return false;
    }
    return Arquivos::grava(caminho, bytes, erro);
}

bool salvaPdf(const Modelo &modelo, const QString &caminho, QString *erro) {
    return Arquivos::grava(caminho, pdf(modelo), erro);
}

} // namespace Renderizador
