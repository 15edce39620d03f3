// Values of fiscal documents written the Brazilian way: decimal comma and thousands dot, the masks of CNPJ,
// CPF, IE and CEP, dates as DD/MM/AAAA. Each takes the text as the document holds it and gives it back
// unchanged when it does not have the expected form, so nothing a document carries is ever lost.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace FormatoBR {

// "1234.5" as "1.234,50": a decimal with a point (an optional minus sign, digits, an optional fraction)
// gets the thousands dot and the decimal comma; trailing zeros of the fraction are dropped down to
// 'casasMinimas' decimal places ("1.2550" gives "1,255" with 2, "2.0000" gives "2" with 0).
QString decimal(QStringView texto, int casasMinimas = 2);

// Money: exactly two decimal places when the text has at most two ("5" gives "5,00"); a third non-zero
// place is kept.
inline QString dinheiro(QStringView texto) {
    return decimal(texto, 2);
}

QString cnpj(QStringView digitos); // 14 digits: 11.222.333/0001-81
QString cpf(QStringView digitos);  // 11 digits: 111.444.777-35
QString cpfOuCnpj(QStringView digitos);
// The state registration as the issuer's state writes it (by the IBGE code of the state): São Paulo's 12
// digits as 111.222.333.444 and Ceará's 9 as 06.123456-7; other states and lengths as they are.
QString ie(QStringView digitos, int codigoUF);
QString cep(QStringView digitos); // 8 digits: 60000-000

// A device serial of 9 digits in groups of three: 900.004.019.
QString serie(QStringView digitos);

// AAAAMMDD and HHMMSS as "DD/MM/AAAA - HH:MM:SS".
QString dataHora(QStringView data, QStringView hora);

// The 44 digits of a key in 11 groups of 4 with two blanks between groups, 'gruposPorLinha' groups to a
// line.
QStringList chaveEmGrupos(QStringView chave, int gruposPorLinha = 11);

} // namespace FormatoBR
