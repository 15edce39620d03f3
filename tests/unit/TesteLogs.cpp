/*
 * Checks that Logs::secaoLog turns a device reply into the section that shows its decoded log, or
 * into nothing. Each case builds a reply whose sixth "|"-separated field is the Base64 of the log.
 * The expected section is Abre, then each log line ended by "\n", then Fecha. A reply with another
 * code, with no code, or an empty reply gives std::nullopt. SCOPED_TRACE names the case that
 * fails.
 */
#include "comum/Impressao.h"
#include "logic/Logs.h"

#include <gtest/gtest.h>

namespace {
const QString Abre = QStringLiteral("\n---- Log Decodificado --------------------------------\n");
// The closing rule is 54 dashes with no line end after it, so a section always ends exactly here.
const QString Fecha = QString(54, QLatin1Char('-'));

QByteArray b64(const QByteArray &t) {
    return t.toBase64();
}
} // namespace

TEST(Logs, SecaoDoLogDecodificado) {
    const QByteArray log = "20240105103000|SAT|info|emiss\xC3\xA3o conclu\xC3\xAD"
                           "da\r\n20240105103001|SAT-SEFAZ|erro|falha\r\n";
    // The second case cuts this Base64 at offsets 10, 17 and 22 and inserts CR LF, LF and "|" at
    // the cuts; it expects the same lines, so these characters are skipped inside the log field.
    const QByteArray b = b64(log);
    const QString linhasLog = QStringLiteral("20240105103000|SAT|info|emissão concluída\n"
                                             "20240105103001|SAT-SEFAZ|erro|falha\n");
    const struct {
        const char *caso;
        QByteArray resposta;
        std::optional<QString> secao;
    } casos[] = {
        {"seis campos: o log é o campo 5", "123456|15000|Transferência completa|||" + b,
         Abre + linhasLog + Fecha},
        {"Base64 cortado por quebras de linha e por |",
         "123456|15000|Transferência completa|||" + b.left(10) + "\r\n" + b.mid(10, 7) + "\n" + b.mid(17, 5) +
             "|" + b.mid(22),
         Abre + linhasLog + Fecha},
        {"menos de seis linhas", "123456|15000|Transferência completa", Abre + Fecha},
        {"log vazio", "123456|15000|Transferência completa|||", Abre + Fecha},
        {"log de uma linha vazia", "123456|15000|ok|||" + b64("\r\n"), Abre + "\n" + Fecha},
        {"quebras CR, LF e CR LF; UTF-8 inválido visível", "123456|15000|ok|||" + b64("a\rb\nc\r\nd\xFF"),
         Abre + QString::fromUtf16(u"a\nb\nc\nd\uFFFD\n") + Fecha},
        {"outro código", "123456|15001|Código de ativação inválido|||" + b, std::nullopt},
        {"resposta sem código", "lixo", std::nullopt},
        {"resposta vazia", "", std::nullopt},
    };
    // Even a reply with only three fields or an empty log still gives the bare frame, as long as
    // its code is 15000.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(Logs::secaoLog(c.resposta), c.secao);
    }
}
