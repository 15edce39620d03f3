// The two operational-status replies decoded into fields: split once, as the status block reads them,
// then the fields a user looks at first read into values (sizes, dates, codes). The status block's lines
// and the device panel are both drawn from here.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace StatusOperacional {

enum class Variante {
    SAT, // ConsultarStatusOperacional: fields 5 to 27
    MFE, // ConsultarStatusOperacionalMFE: fields 5 to 57, each ended by a "|"
};

// Field numbers, counted from 0 (the session number).
enum Campo : int {
    NSerie = 5,
    TipoLan,
    LanIP,
    LanMac,
    LanMascara,
    LanGateway,
    LanDNS1,
    LanDNS2,
    StatusLan,
    NivelBateria,
    MemoriaTotal,
    MemoriaUsada,
    DataHoraAtual,
    VersaoSB,
    VersaoLayout,
    UltimoCFe,
    ListaInicial,
    ListaFinal,
    DataHoraTransmissao,
    DataHoraComunicacao,
    CertificadoEmissao,
    CertificadoVencimento,
    EstadoOperacao,
    // MF-e only
    Ambiente,
    CodigoUF,
    CuponsPendentes = 57,
};

// A successful reply split into its fields, as the status block of the variant splits it (the SAT reply
// at "|" and line breaks; the MF-e reply at "|" only, what follows the last "|" not being a field).
struct Campos {
    Variante variante = Variante::SAT;
    QList<QByteArray> campos; // field 0 is the session number

    // The field as received; nothing when the reply has no such field or it is empty.
    std::optional<QByteArray> campo(int n) const;
};

// Nothing when the reply's result code is not "10000".
std::optional<Campos> divide(const QByteArray &resposta, Variante v);

// Where the device stands, each value absent when the reply lacks the field or it cannot be read.
struct Status {
    std::optional<QString> serie;
    std::optional<QString> statusLan;                 // CONECTADO, NAO_CONECTADO
    std::optional<qint64> memoriaTotal, memoriaUsada; // bytes ("4 GB", "260 MB", "1 Gbyte", "120 KB")
    std::optional<QString> memoriaTotalTexto, memoriaUsadaTexto; // as received
    std::optional<QDateTime> dataHoraAtual;                      // the device's clock (local time)
    std::optional<QDateTime> ultimaTransmissao, ultimaComunicacao;
    std::optional<QDate> certificadoEmissao, certificadoVencimento;
    std::optional<int> estado; // 0 unblocked, 1 to 4 the kinds of block, 10 violated (MF-e)
    std::optional<QString> ultimoCFe, listaInicial, listaFinal; // 44-digit keys
    std::optional<int> ambiente;                                // 1 production, 2 tests (MF-e)
};

Status decodifica(const Campos &c);

// The name of an operation-state code 0 to 4 (DESBLOQUEADO, BLOQUEIO SEFAZ, ...); empty for another code.
QString nomeEstado(int codigo);

// "AAAAMMDDHHMMSS" and "AAAAMMDD"; nothing for another form or an impossible date.
std::optional<QDateTime> dataHora(const QByteArray &campo);
std::optional<QDate> data(const QByteArray &campo);
// A size with its unit ("4 GB", "260 MB", "1 Gbyte", "0 Mbytes", "512 KB", "100 bytes"), in bytes.
std::optional<qint64> tamanho(const QByteArray &campo);

} // namespace StatusOperacional
