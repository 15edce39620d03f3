// Smoke test of the Windows libraries: every one the console and the emulator link is used once, and the
// result is checked. Prints one line per check and exits non-zero when one fails.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <zint.h>

#if defined(_WIN32) && !defined(_WIN64)
// Matches ENTRADA in soma.c on 32-bit Windows, so the function pointer types below use the same
// convention as the exports they call.
#define CHAMADA __stdcall
#else
#define CHAMADA
#endif

namespace {

// Tallied by confere. main's exit status depends on falhas alone.
int passaram = 0;
int falhas = 0;

// Both labels are five characters wide, so the lines align. stdout is flushed after each line, so
// results already printed survive if a later check crashes the process.
void confere(bool ok, const char *oque, const QString &detalhe = {}) {
    std::printf("%s %s%s%s\n", ok ? "ok   " : "FALHA", oque, detalhe.isEmpty() ? "" : ": ",
                detalhe.toUtf8().constData());
    std::fflush(stdout);
    ++(ok ? passaram : falhas);
}

// Non-ASCII text, so each library round trip also shows whether the accented characters come back
// unchanged.
const QString acentuado = QStringLiteral("Pão francês");

// The label counts as drawn when any pixel differs from the top-left one, so a grab of a single
// colour fails. The platform name and font family are printed to help diagnose a failure.
void janela() {
    QLabel rotulo(acentuado);
    rotulo.show();
    QApplication::processEvents();
    const QImage imagem = rotulo.grab().toImage();
    bool pintou = false;
    for (int y = 0; y < imagem.height() && !pintou; ++y)
        for (int x = 0; x < imagem.width() && !pintou; ++x)
            pintou = imagem.pixel(x, y) != imagem.pixel(0, 0);
    confere(rotulo.isVisible() && pintou, "widget visível, texto desenhado",
            QApplication::platformName() + ", " + rotulo.font().family());
}

// Each step is chained through ok, so one failure skips the steps after it. The accented text goes
// in as a bound parameter and must read back identical.
void sqlite() {
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    banco.setDatabaseName(QStringLiteral(":memory:"));
    bool ok = banco.open();
    QSqlQuery q(banco);
    ok = ok && q.exec(QStringLiteral("CREATE TABLE t (texto TEXT)"));
    ok = ok && q.prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
    q.addBindValue(acentuado);
    ok = ok && q.exec() && q.exec(QStringLiteral("SELECT texto FROM t")) && q.next();
    confere(ok && q.value(0).toString() == acentuado, "QSQLITE em memória", ok ? q.value(0).toString() : "");
}

// Leaving the inner scope destroys the painter and then the writer, which finishes the file before
// it is read back. The check needs the "%PDF-" header and more than 500 bytes.
void pdf(const QString &pasta) {
    const QString caminho = pasta + QStringLiteral("/prova.pdf");
    {
        QPdfWriter escritor(caminho);
        QPainter pintor(&escritor);
        pintor.drawText(QPointF(100, 100), acentuado);
    }
    QFile arquivo(caminho);
    const bool ok = arquivo.open(QIODevice::ReadOnly) && arquivo.read(5) == "%PDF-" && arquivo.size() > 500;
    confere(ok, "QPdfWriter", QString::number(arquivo.size()) + " bytes");
}

// Always passes. Only returning from the call counts; zero printers is acceptable.
void impressoras() {
    // Loads the print-support plugin; Wine may have no printer.
    const QStringList nomes = QPrinterInfo::availablePrinterNames();
    confere(true, "QPrinterInfo", QString::number(nomes.size()) + " impressora(s)");
}

// XML_PARSE_NONET keeps the parser off the network. The first child of the root is the b element,
// whose content must equal the accented text.
void libxml2() {
    const QByteArray xml = QStringLiteral("<a><b>%1</b></a>").arg(acentuado).toUtf8();
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "prova.xml", "UTF-8", XML_PARSE_NONET);
    QString texto;
    if (doc) {
        xmlNodePtr b = xmlDocGetRootElement(doc)->children;
        xmlChar *conteudo = xmlNodeGetContent(b);
        texto = QString::fromUtf8(reinterpret_cast<const char *>(conteudo));
        xmlFree(conteudo);
        xmlFreeDoc(doc);
    }
    confere(texto == acentuado, "libxml2", texto);
}

// Encodes a payload shaped like a receipt's QR line; more than 20 rows shows that a real symbol
// was built.
void zint() {
    zint_symbol *simbolo = ZBarcode_Create();
    simbolo->symbology = BARCODE_QRCODE;
    const QByteArray dados = "35150811111111111111591234567890001384496228|20150813153920|49.90||assinatura";
    const int erro = ZBarcode_Encode(simbolo, reinterpret_cast<const unsigned char *>(dados.constData()),
                                     int(dados.size()));
    confere(erro == 0 && simbolo->rows > 20, "zint QR Code",
            QString::number(simbolo->rows) + "x" + QString::number(simbolo->width));
    ZBarcode_Delete(simbolo);
}

// The SHA-256 of "abc" is compared with its published digest. Then a 2048-bit RSA key is
// generated.
void openssl() {
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest("abc", 3, resumo, &n, EVP_sha256(), nullptr);
    const QByteArray hex = QByteArray(reinterpret_cast<char *>(resumo), int(n)).toHex();
    confere(hex == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "OpenSSL SHA-256",
            hex);
    EVP_PKEY *chave = EVP_RSA_gen(2048);
    confere(chave != nullptr, "OpenSSL RSA 2048");
    EVP_PKEY_free(chave);
}

// Expected total: the sum of soma(i, 1) for i from 0 to 999 is 500500, and each Copia returns 3
// for the three-byte Latin-1 text, subtracting 3000. That gives 497500.
void driver(const QString &caminho) {
    QLibrary biblioteca(caminho);
    using Soma = int(CHAMADA *)(int, int);
    using Copia = int(CHAMADA *)(const char *, char *, int);
    auto soma = reinterpret_cast<Soma>(biblioteca.resolve("Soma"));
    auto copia = reinterpret_cast<Copia>(biblioteca.resolve("Copia"));
    if (!soma || !copia) {
        confere(false, "QLibrary", biblioteca.errorString());
        return;
    }
    // Many calls in a row: a caller and a callee disagreeing on who pops the arguments would wreck the stack.
    int total = 0;
    char saida[64];
    for (int i = 0; i < 1000; ++i)
        total += soma(i, 1) - copia("P\xe3o", saida, int(sizeof saida));
    confere(total == 1000 * 1001 / 2 - 3000 && QByteArray(saida) == "P\xe3o", "QLibrary __stdcall",
            QString::number(total));
}

} // namespace

// QApplication must exist before any widget. QTemporaryDir removes the PDF folder when main
// returns. soma.dll is looked up beside the executable.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    janela();
    sqlite();
    pdf(pasta.path());
    impressoras();
    libxml2();
    zint();
    openssl();
    driver(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("soma.dll")));
    std::printf("%d passed, %d failed\n", passaram, falhas);
    return falhas ? 1 : 0;
}
