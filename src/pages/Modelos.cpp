/*
 * Turns the catalogue lines of an Integrador request into display text. Each line starts with its
 * indent as spaces. The template marks value lines with a marker and flags them red. The preview
 * fills value lines from the identifier, a fixed text or the caller's values.
 */
#include "pages/Modelos.h"

#include "access/DocumentoIntegrador.h"

namespace Modelos {

namespace {
QString inicio(const DocumentoIntegrador::Linha &l) {
    return QString(l.recuo, QLatin1Char(' ')) + l.texto;
}
} // namespace

std::vector<Linha> modeloIntegrador(const Catalogo::Operacao &op) {
    std::vector<Linha> r;
    for (const auto &l : DocumentoIntegrador::linhas(op, false))
        r.emplace_back(l.valor ? inicio(l) + DocumentoIntegrador::marcador(op, l) + l.fim : inicio(l),
                       l.valor);
    return r;
}

QStringList previewIntegrador(const Catalogo::Operacao &op, const QString &identificador,
                              const QStringList &valores) {
    QStringList r;
    for (const auto &l : DocumentoIntegrador::linhas(op, op.previewComTipos)) {
        if (!l.valor) {
            r << inicio(l);
            continue;
        }
        // Example: indice 1 takes valores[0], the session number. An index past the end of the
        // list gives an empty string through QStringList::value.
        const QString v = l.indice == DocumentoIntegrador::Identificador ? identificador
                          : !l.fixo.isEmpty()                            ? l.fixo
                                                                         : valores.value(l.indice - 1);
        r << inicio(l) + v + l.fim;
    }
    return r;
}

} // namespace Modelos
