// Argument values of the activation and signature pages that are more than a trimmed field.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace Ativacao {

// Federative units by IBGE code, in the order of the activation page's list.
struct UF {
    int codigo;
    const char *sigla;
};
const std::vector<UF> &unidadesFederativas();
// The position in that list of a unit named by its letters (in any letter case) or by its IBGE code, blanks
// around it aside; -1 for anything else.
int posicaoUF(const QString &siglaOuCodigo);

// The digits typed in a masked CNPJ entry, without the mask's punctuation (14 when complete, fewer when
// partly typed).
QString digitosCNPJ(const QString &textoComMascara);

// A CNPJ written out by hand, as the command line takes it: its 14 digits, plain or in the usual form
// 11.222.333/0001-81 (blanks around it aside). Nothing when it holds anything else (a letter, a blank inside)
// or another number of digits.
std::optional<QString> cnpjEscrito(const QString &texto);

// A text pasted over several lines as one line: every line break (a CR LF pair, or the line break of a
// multi-line memo) removed, nothing else changed. The application's signature reaches the call this way.
QString semQuebrasDeLinha(const QString &texto);

} // namespace Ativacao
