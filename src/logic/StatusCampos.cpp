/*
 * Reads a successful status reply: divide splits it as the variant's status block does, and
 * decodifica then reads chosen fields into typed values. In the texto and le helpers, a missing or
 * empty field becomes an absent value. le runs one of the parsers dataHora, data or tamanho on the
 * trimmed bytes. The operation state is read by number first, then by name. divide must return a
 * value before decodifica can run.
 */
#include "logic/StatusCampos.h"

#include "logic/Respostas.h"
#include "logic/Texto.h"

#include <cctype>
#include <iterator>

namespace StatusOperacional {

namespace {

// Each name's position in this table is its state code, 0 to 4; nomeEstado and the name lookup in
// estado both rely on this order.
const char16_t *const EstadosOperacao[] = {u"DESBLOQUEADO", u"BLOQUEIO SEFAZ", u"BLOQUEIO CONTRIBUINTE",
                                           u"BLOQUEIO AUTONOMO", u"BLOQUEIO PARA DESATIVACAO"};
// VIOLADO falls outside the table, so it gets this code of its own.
constexpr int CodigoViolado = 10;

std::optional<QString> texto(const Campos &c, int n) {
    const std::optional<QByteArray> v = c.campo(n);
    if (!v)
        return std::nullopt;
    // The value is decoded and trimmed, so a field holding only blanks is absent too.
    const QString t = Texto::aparado(Texto::paraExibicao(*v));
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

template <typename T, typename F> std::optional<T> le(const Campos &c, int n, F conversao) {
    const std::optional<QByteArray> v = c.campo(n);
    // The parser gets the trimmed bytes and returns an optional of its own, so a field it cannot
    // read is absent.
    return v ? conversao(v->trimmed()) : std::nullopt;
}

// The code of the operation state: a number, or the name some devices send instead.
std::optional<int> estado(const Campos &c) {
    const std::optional<QString> t = texto(c, EstadoOperacao);
    if (!t)
        return std::nullopt;
    // A number wins: "3" gives 3. Otherwise a name is matched exactly: "BLOQUEIO SEFAZ" gives 1.
    if (const std::optional<int> n = Texto::inteiro(*t))
        return n;
    for (int i = 0; i < int(std::size(EstadosOperacao)); ++i)
        if (*t == QStringView(EstadosOperacao[i]))
            return i;
    if (*t == QLatin1String("VIOLADO"))
        return CodigoViolado;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> Campos::campo(int n) const {
    // An empty field counts the same as a field the reply does not have.
    if (n < 0 || n >= campos.size() || campos.at(n).isEmpty())
        return std::nullopt;
    return campos.at(n);
}

std::optional<Campos> divide(const QByteArray &resposta, Variante v) {
    // Only the first two fields are cut to check the code, so a long reply is not split twice when
    // it is rejected.
    if (!Respostas::temCodigo(Respostas::listaCampos(resposta, 2), "10000"))
        return std::nullopt;
    Campos c{v, {}};
    if (v == Variante::SAT) {
        c.campos = Respostas::listaLinhas(resposta);
    } else {
        // Every "|" ends a field; what follows the last one is not a field.
        c.campos = resposta.split('|');
        // split always returns at least one piece. For "a|b|" it gives "a", "b" and "", and the
        // trailing "" is dropped here.
        c.campos.removeLast();
    }
    return c;
}

std::optional<QDateTime> dataHora(const QByteArray &campo) {
    // The length is checked first, so a shorter or padded form is rejected before the format
    // string is tried; Qt rejects impossible dates as invalid.
    if (campo.size() != 14)
        return std::nullopt;
    const QDateTime d = QDateTime::fromString(QString::fromLatin1(campo), QStringLiteral("yyyyMMddHHmmss"));
    return d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
}

std::optional<QDate> data(const QByteArray &campo) {
    if (campo.size() != 8)
        return std::nullopt;
    const QDate d = QDate::fromString(QString::fromLatin1(campo), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<qint64> tamanho(const QByteArray &campo) {
    // The field is upper-cased, so "kb" and "KB" read alike. Example: "260 MB" gives the number
    // "260" and the unit "MB".
    const QByteArray t = campo.trimmed().toUpper();
    qsizetype i = 0;
    while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.' || t[i] == ','))
        ++i;
    bool ok = false;
    // A comma is read as a decimal point: "1,5 GB" gives 1.5 × 1024³ = 1610612736 bytes.
    const double n = t.left(i).replace(',', '.').toDouble(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    const QByteArray unidade = t.mid(i).trimmed();
    // Only the unit's first letter is checked, so "Gbyte" and "GB" both mean 1024³, and "bytes"
    // means 1.
    const char prefixos[] = "BKMGT";
    // The loop skips the string's closing zero byte, so five prefixes are checked; a unit that is
    // empty or starts with none of them is rejected.
    for (int p = 0; p < int(sizeof prefixos) - 1; ++p)
        if (unidade.startsWith(prefixos[p]) || (p == 0 && unidade.isEmpty())) {
            double bytes = n;
            for (int k = 0; k < p; ++k)
                bytes *= 1024;
            // Beyond what 63 bits count, the size is no size a device has.
            return bytes < 9.2e18 ? std::optional<qint64>(qint64(bytes)) : std::nullopt;
        }
    return std::nullopt;
}

QString nomeEstado(int codigo) {
    // Code 10 (VIOLADO) and any other code outside 0 to 4 get an empty name.
    if (codigo < 0 || codigo >= int(std::size(EstadosOperacao)))
        return {};
    return QString::fromUtf16(EstadosOperacao[codigo]);
}

Status decodifica(const Campos &c) {
    Status s;
    s.serie = texto(c, NSerie);
    s.statusLan = texto(c, StatusLan);
    s.memoriaTotalTexto = texto(c, MemoriaTotal);
    s.memoriaUsadaTexto = texto(c, MemoriaUsada);
    s.memoriaTotal = le<qint64>(c, MemoriaTotal, tamanho);
    s.memoriaUsada = le<qint64>(c, MemoriaUsada, tamanho);
    s.dataHoraAtual = le<QDateTime>(c, DataHoraAtual, dataHora);
    s.ultimaTransmissao = le<QDateTime>(c, DataHoraTransmissao, dataHora);
    s.ultimaComunicacao = le<QDateTime>(c, DataHoraComunicacao, dataHora);
    s.certificadoEmissao = le<QDate>(c, CertificadoEmissao, data);
    s.certificadoVencimento = le<QDate>(c, CertificadoVencimento, data);
    s.estado = estado(c);
    s.ultimoCFe = texto(c, UltimoCFe);
    s.listaInicial = texto(c, ListaInicial);
    s.listaFinal = texto(c, ListaFinal);
    // Only the MF-e reply carries the environment field, so the SAT reply leaves it absent.
    if (c.variante == Variante::MFE)
        if (const std::optional<QString> a = texto(c, Ambiente))
            s.ambiente = Texto::inteiro(*a);
    return s;
}

} // namespace StatusOperacional
