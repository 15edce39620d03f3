/*
 * Builds the Integrador request as a list of rows, and derives both the reference template and the
 * Mostrar preview from that one list. linhas emits the fixed envelope and one Parametro block each
 * for numeroSessao, every catalogue parameter and the optional nrDocumento. Each value row carries
 * an index saying which value fills it. marcador maps that index back to a placeholder. previa
 * fills value rows from the identifier, a fixed value or the caller's list.
 */
#include "access/DocumentoIntegrador.h"

namespace DocumentoIntegrador {

using Catalogo::FormaIntegrador;

std::vector<Linha> linhas(const Catalogo::Operacao &op, bool comTipos) {
    const bool st = op.moldura == Catalogo::Moldura::Status;
    std::vector<Linha> l;
    auto linha = [&](int recuo, const QString &texto) { l.push_back({.recuo = recuo, .texto = texto}); };
    // Documento parameters wrap the value in CDATA, so 'fim' closes the CDATA as well as the
    // element.
    auto valor = [&](int recuo, int indice, bool cdata = false, const QString &fixo = {}) {
        l.push_back({.recuo = recuo,
                     .texto = cdata ? QStringLiteral("<Valor><![CDATA[") : QStringLiteral("<Valor>"),
                     .valor = true,
                     .fim = cdata ? QStringLiteral("]]></Valor>") : QStringLiteral("</Valor>"),
                     .indice = indice,
                     .fixo = fixo});
    };
    auto parametro = [&](const QString &nome, bool inteiro, int indice, bool primeiro, bool cdata = false,
                         const QString &fixo = {}) {
        linha(8, QStringLiteral("<Parametro>"));
        // In the Status frame, numeroSessao's name sits at 10 with its type and value at 9, while
        // every later parameter has its name at 9 and its type and value at 10.
        linha(st && !primeiro ? 9 : 10, QStringLiteral("<Nome>") + nome + QStringLiteral("</Nome>"));
        if (comTipos)
            linha(st && primeiro ? 9 : 10,
                  inteiro ? QStringLiteral("<!--int-->") : QStringLiteral("<!--string-->"));
        valor(st && primeiro ? 9 : 10, indice, cdata, fixo);
        linha(8, QStringLiteral("</Parametro>"));
    };

    linha(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"));
    linha(0, QStringLiteral("<Integrador>"));
    linha(2, QStringLiteral("<Identificador>"));
    valor(4, Identificador);
    linha(2, QStringLiteral("</Identificador>"));
    linha(2, QStringLiteral("<Componente Nome=\"MF-e\">"));
    linha(4, QStringLiteral("<Metodo Nome=\"") + QLatin1String(op.metodo) + QStringLiteral("\">"));
    linha(st ? 5 : 6, QStringLiteral("<Parametros>"));
    parametro(QStringLiteral("numeroSessao"), true, Sessao, true);
    for (size_t i = 0; i < op.parametros.size(); ++i) {
        const auto &p = op.parametros[i];
        // Parameter i gets index 2+i: with three parameters the indices are 2, 3 and 4, and
        // nrDocumento, when present, takes 5.
        parametro(QLatin1String(p.nomeIntegrador), p.forma == FormaIntegrador::Inteiro, Parametro(int(i)),
                  false, p.forma == FormaIntegrador::Documento);
    }
    if (op.comNrDocumento)
        parametro(QStringLiteral("nrDocumento"), false, Parametro(int(op.parametros.size())), false, false,
                  QStringLiteral("01"));
    // Closes at 6 even in the Status frame, where the list opened at 5.
    linha(6, QStringLiteral("</Parametros>"));
    linha(4, QStringLiteral("</Metodo>"));
    linha(st ? 3 : 2, QStringLiteral("</Componente>"));
    linha(0, QStringLiteral("</Integrador>"));
    return l;
}

QString marcador(const Catalogo::Operacao &op, const Linha &l) {
    if (l.indice == Identificador)
        return QStringLiteral("numeroIdentificador");
    if (l.indice == Sessao)
        return QLatin1String(op.modeloSessao);
    // Any index past the catalogue's parameters is the nrDocumento row, the only row added after
    // them.
    const size_t i = size_t(l.indice - Parametro(0));
    if (i >= op.parametros.size())
        return QLatin1String(op.modeloNrDocumento);
    const auto &p = op.parametros[i];
    // Documento parameters ignore their own placeholder and show the Integrador name.
    return QLatin1String(p.modelo && p.forma != FormaIntegrador::Documento ? p.modelo : p.nomeIntegrador);
}

namespace {
QString inicio(const Linha &l) {
    return QString(l.recuo, QLatin1Char(' ')) + l.texto;
}
} // namespace

std::vector<LinhaModelo> modelo(const Catalogo::Operacao &op) {
    std::vector<LinhaModelo> r;
    for (const auto &l : linhas(op, false))
        r.emplace_back(l.valor ? inicio(l) + marcador(op, l) + l.fim : inicio(l), l.valor);
    return r;
}

QStringList previa(const Catalogo::Operacao &op, const QString &identificador, const QStringList &valores) {
    QStringList r;
    for (const auto &l : linhas(op, op.previewComTipos)) {
        if (!l.valor) {
            r << inicio(l);
            continue;
        }
        const QString v = l.indice == Identificador ? identificador
                          : !l.fixo.isEmpty()       ? l.fixo
                                                    : valores.value(l.indice - 1);
        r << inicio(l) + v + l.fim;
    }
    return r;
}

} // namespace DocumentoIntegrador
