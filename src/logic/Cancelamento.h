// What the cancellation page computes: the CFeCanc built from an emitted CF-e, the key of a ready CFeCanc,
// and the decoding of the "07000" reply.
#pragma once

#include "logic/Respostas.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace Cancelamento {

// The values that a CFeCanc takes from the emitted CF-e, as 8-bit text.
struct ValoresCFe {
    QByteArray chave;             // infCFe/@Id
    QByteArray cnpjSoftwareHouse; // ide/CNPJ
    QByteArray signAC;            // ide/signAC
    QByteArray numeroCaixa;       // ide/numeroCaixa
    QByteArray cnpjCliente;       // dest/CNPJ
    QByteArray cpfCliente;        // dest/CPF
};

// Reads the values from an emitted CF-e file. Nothing, with the reason in 'erro', when the file is missing or
// cannot be read, is not a well-formed document, or names no key (infCFe/@Id): a CFeCanc made of empty
// values would cancel nothing the user chose.
std::optional<ValoresCFe> leCFeEmitido(const QString &caminho, QString &erro);

// The CFeCanc for those values, one line. The customer group carries the customer's CNPJ and CPF, those
// that are not empty, only when 'comCliente'; else it is written empty. The five XML special characters
// in the values are escaped, so the document stays well-formed whatever the values hold.
QByteArray MontaCFeCanc(const ValoresCFe &valores, bool comCliente);
// A generated CFeCanc as its file (Temp/Canc_, Para_Cancelar/C_) holds it: the one line, CR LF after it.
QByteArray arquivoCFeCanc(const QByteArray &documento);

// The key a ready CFeCanc file names (infCFe/@chCanc); none when the file cannot be read or parsed, or the
// element or the attribute is missing.
std::optional<QByteArray> chaveDoCFeCanc(const QString &caminho);

// CancelarUltimaVenda, success code "07000": field 3 for the message box; line 6 the returned CFeCanc in
// Base64, then the emission data (a reply of exactly 11 lines has no customer field).
Respostas::DocumentoRetornado decodificaCancelamento(const QByteArray &resposta);

} // namespace Cancelamento
