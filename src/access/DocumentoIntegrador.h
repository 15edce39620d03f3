// The Integrador request document of an operation, row by row, from the catalogue. The request file, the
// "Mostrar" preview and the reference template of the "XML Integrador" sub-pages are all written from these
// rows; they differ only in the values they put in the value rows and in whether the type comments show.
#pragma once

#include "access/Catalogo.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace DocumentoIntegrador {

struct Linha {
    int recuo = 0;      // blanks before the text
    QString texto{};    // the row; for a value row, the markup before the value
    bool valor = false; // the row carries a value, between 'texto' and 'fim'
    QString fim{};      // value rows: the markup after the value
    int indice = -1;    // value rows: which value (see below)
    QString fixo{};     // value rows whose value the console fixes (nrDocumento): that value
};

// Value indices: the identifier, numeroSessao, then the operation's parameters in order (Parametro(i)),
// then the fixed nrDocumento block of the operations that have one.
constexpr int Identificador = 0;
constexpr int Sessao = 1;
constexpr int Parametro(int posicao) {
    return 2 + posicao;
}

// The rows in order. 'comTipos' writes the type comment (<!--int--> or <!--string-->) after each parameter's
// name, as the request file always does and the preview of a few operations does.
//
// The two status queries indent a few rows unevenly: their parameter list opens one blank less, the
// numeroSessao value and type comment sit one blank less, as does the name of every other parameter, and
// the component closes one blank further in.
std::vector<Linha> linhas(const Catalogo::Operacao &op, bool comTipos);

// The placeholder the reference template shows for a value row.
QString marcador(const Catalogo::Operacao &op, const Linha &l);

// The reference template of the "XML Integrador" sub-page: each line, and whether it is red (the value rows).
using LinhaModelo = std::pair<QString, bool>;
std::vector<LinhaModelo> modelo(const Catalogo::Operacao &op);

// The request preview of Mostrar. 'valores' holds numeroSessao's value first, then one per parameter, as
// the command text shows them.
QStringList previa(const Catalogo::Operacao &op, const QString &identificador, const QStringList &valores);

} // namespace DocumentoIntegrador
