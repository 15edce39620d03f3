// Argument values of the activation and signature pages that are more than a trimmed field.
#pragma once

#include <QString>
#include <vector>

namespace Ativacao {

// Federative units by IBGE code, in the order of the activation page's list.
struct UF {
    int codigo;
    const char *sigla;
};
const std::vector<UF> &unidadesFederativas();

// The digits typed in a masked CNPJ entry, without the mask's punctuation (14 when complete, fewer when
// partly typed).
QString digitosCNPJ(const QString &textoComMascara);

// A text pasted over several lines as one line: every line break (a CR LF pair, or the line break of a
// multi-line memo) removed, nothing else changed. The application's signature reaches the call this way.
QString semQuebrasDeLinha(const QString &texto);

} // namespace Ativacao
