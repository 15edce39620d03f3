// "Validar xml" of the end-to-end test, sale and cancellation pages: what the command memo shows after
// checking the chosen file against the schema of the chosen layout.
#pragma once

#include "logic/LayoutCFe.h"

#include <QString>
#include <QStringList>

namespace ValidacaoXml {

// What "Validar xml" of an operation checks, and how it reports it.
enum class Tipo {
    Nenhuma,      // the operation has no "Validar xml"
    CFeTeste,     // the end-to-end test's CF-e: the shorter texts
    CFeVenda,     // a sale's CF-e: the memo is cleared whatever the outcome
    Cancelamento, // a CFeCanc, or the emitted CF-e it is generated from (nodes the module adds are fine)
};

// The one colour of the whole memo.
enum class Cor { Vermelho, Verde, TextoJanela };

// What to do with the command memo: clear it first or not, its colour, and the lines to add.
struct Memo {
    bool limpa = false;
    Cor cor = Cor::Vermelho;
    QStringList linhas;
    bool valido = false; // the file passed the check
};

// A schema file "Schemas/<nome>": in the current directory first, then in the program's folder. Empty
// when neither has it.
QString localizaEsquema(const QString &nome, const QString &pastaPrograma);

// The check of 'arquivo' (the path as typed in the page's edit box). CFeTeste and CFeVenda always check a
// CF-e; Cancelamento a CF-e when 'cfeEmitido' (the page's CheckCFe) is ticked, else a CFeCanc.
Memo valida(Tipo tipo, const QString &arquivo, LayoutCFe layout, bool cfeEmitido,
            const QString &pastaPrograma);

} // namespace ValidacaoXml
