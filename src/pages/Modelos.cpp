#include "Modelos.h"

namespace Modelos {

namespace {
QString placeholder(const Catalogo::Parametro &p) {
    QString nome = QLatin1String(p.modelo ? p.modelo : p.nomeIntegrador);
    if (p.forma == Catalogo::FormaIntegrador::Documento)
        return QStringLiteral("<![CDATA[") + QLatin1String(p.nomeIntegrador) + QStringLiteral("]]>");
    return nome;
}
} // namespace

std::vector<Linha> modeloIntegrador(const Catalogo::Operacao &op) {
    const bool st = op.pagina == 5 || op.pagina == 15;
    std::vector<Linha> l;
    auto preto = [&](const QString &t) { l.emplace_back(t, false); };
    auto vermelho = [&](const QString &t) { l.emplace_back(t, true); };
    preto(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"));
    preto(QStringLiteral("<Integrador>"));
    preto(QStringLiteral("  <Identificador>"));
    vermelho(QStringLiteral("    <Valor>numeroIdentificador</Valor>"));
    preto(QStringLiteral("  </Identificador>"));
    preto(QStringLiteral("  <Componente Nome=\"MF-e\">"));
    preto(QStringLiteral("    <Metodo Nome=\"") + QLatin1String(op.metodo) + QStringLiteral("\">"));
    preto(st ? QStringLiteral("     <Parametros>") : QStringLiteral("      <Parametros>"));
    // numeroSessao
    preto(QStringLiteral("        <Parametro>"));
    preto(QStringLiteral("          <Nome>numeroSessao</Nome>"));
    if (st)
        vermelho(QStringLiteral("         <Valor>numeroSessao</Valor>"));
    else if (op.pagina == 16)
        vermelho(QStringLiteral("          <Valor>numeroSessao)</Valor>"));
    else
        vermelho(QStringLiteral("          <Valor>numeroSessao</Valor>"));
    preto(QStringLiteral("        </Parametro>"));
    QList<Catalogo::Parametro> params(op.parametros.begin(), op.parametros.end());
    if (op.comNrDocumento)
        params.append({"nrDocumento", "nrDocumento", Catalogo::TipoC::Texto, Catalogo::FormaIntegrador::Texto,
                       op.pagina == 8 ? "NrDoc" : "nrDoc"});
    for (const auto &p : params) {
        preto(QStringLiteral("        <Parametro>"));
        QString nome = QLatin1String(p.nomeIntegrador);
        if (st && nome == QLatin1String("codigoDeAtivacao"))
            preto(QStringLiteral("         <Nome>codigoDeAtivacao</Nome>"));
        else
            preto(QStringLiteral("          <Nome>") + nome + QStringLiteral("</Nome>"));
        vermelho(QStringLiteral("          <Valor>") + placeholder(p) + QStringLiteral("</Valor>"));
        preto(QStringLiteral("        </Parametro>"));
    }
    preto(QStringLiteral("      </Parametros>"));
    preto(QStringLiteral("    </Metodo>"));
    preto(st ? QStringLiteral("   </Componente>") : QStringLiteral("  </Componente>"));
    preto(QStringLiteral("</Integrador>"));
    return l;
}

QStringList previewIntegrador(const Catalogo::Operacao &op, const QString &identificador,
                              const QStringList &valores) {
    const bool st = op.pagina == 5 || op.pagina == 15;
    QStringList l;
    l << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>") << QStringLiteral("<Integrador>")
      << QStringLiteral("  <Identificador>")
      << QStringLiteral("    <Valor>") + identificador + QStringLiteral("</Valor>")
      << QStringLiteral("  </Identificador>") << QStringLiteral("  <Componente Nome=\"MF-e\">")
      << QStringLiteral("    <Metodo Nome=\"") + QLatin1String(op.metodo) + QStringLiteral("\">")
      << (st ? QStringLiteral("     <Parametros>") : QStringLiteral("      <Parametros>"));
    // The blocking and cancellation previews carry the request file's type comments.
    const bool comTipos = op.pagina == 9 || op.pagina == 11;
    auto tipo = [&](bool inteiro) {
        if (comTipos)
            l << (inteiro ? QStringLiteral("          <!--int-->")
                          : QStringLiteral("          <!--string-->"));
    };
    auto valor = [&](int i) { return i < valores.size() ? valores.at(i) : QString(); };
    l << QStringLiteral("        <Parametro>") << QStringLiteral("          <Nome>numeroSessao</Nome>");
    tipo(true);
    l << (st ? QStringLiteral("         <Valor>") : QStringLiteral("          <Valor>")) + valor(0) +
             QStringLiteral("</Valor>")
      << QStringLiteral("        </Parametro>");
    for (size_t i = 0; i < op.parametros.size(); ++i) {
        const auto &p = op.parametros[i];
        QString nome = QLatin1String(p.nomeIntegrador);
        QString v = valor(int(i) + 1);
        if (p.forma == Catalogo::FormaIntegrador::Documento)
            v = QStringLiteral("<![CDATA[") + v + QStringLiteral("]]>");
        l << QStringLiteral("        <Parametro>")
          << (st && nome == QLatin1String("codigoDeAtivacao") ? QStringLiteral("         <Nome>")
                                                              : QStringLiteral("          <Nome>")) +
                 nome + QStringLiteral("</Nome>");
        tipo(p.forma == Catalogo::FormaIntegrador::Inteiro);
        l << QStringLiteral("          <Valor>") + v + QStringLiteral("</Valor>")
          << QStringLiteral("        </Parametro>");
    }
    if (op.comNrDocumento)
        l << QStringLiteral("        <Parametro>") << QStringLiteral("          <Nome>nrDocumento</Nome>")
          << QStringLiteral("          <Valor>01</Valor>") << QStringLiteral("        </Parametro>");
    l << QStringLiteral("      </Parametros>") << QStringLiteral("    </Metodo>")
      << (st ? QStringLiteral("   </Componente>") : QStringLiteral("  </Componente>"))
      << QStringLiteral("</Integrador>");
    return l;
}

} // namespace Modelos
