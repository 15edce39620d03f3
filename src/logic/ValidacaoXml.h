// "Validar xml" of the end-to-end test, sale and cancellation pages: what the command memo shows after
// checking the chosen file against the schema of the chosen layout.
#pragma once

#include "LayoutCFe.h"

#include <QString>
#include <QStringList>

namespace ValidacaoXml {

// The one colour of the whole memo.
enum class Cor { Vermelho, Verde, TextoJanela };

// What to do with the command memo: clear it first or not, its colour, and the lines to add.
struct Memo {
    bool limpa = false;
    Cor cor = Cor::Vermelho;
    QStringList linhas;
};

// A schema file "Schemas/<nome>": in the current directory first, then in the program's folder. Empty
// when neither has it.
QString localizaEsquema(const QString &nome, const QString &pastaPrograma);

// The check of 'arquivo' (the path as typed in the page's edit box) on page 4 (TesteFimAFim), 8
// (EnviarDadosVenda) or 9 (CancelarUltimaVenda). Pages 4 and 8 always check a CF-e; page 9 a CF-e when
// 'cfeEmitido' (its CheckCFe) is ticked, else a CFeCanc.
Memo valida(int pagina, const QString &arquivo, LayoutCFe layout, bool cfeEmitido,
            const QString &pastaPrograma);

} // namespace ValidacaoXml
