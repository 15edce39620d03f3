#include "Modelos.h"

namespace Modelos {

namespace {
using Catalogo::FormaIntegrador;

QString placeholder(const Catalogo::Parametro &p) {
    QString nome = QLatin1String(p.modelo ? p.modelo : p.nomeIntegrador);
    if (p.forma == FormaIntegrador::Documento)
        return QStringLiteral("<![CDATA[") + QLatin1String(p.nomeIntegrador) + QStringLiteral("]]>");
    return nome;
}

// The status queries indent three lines of their documents one blank less, and close the component one
// blank further in.
QString abreParametros(bool st) {
    return st ? QStringLiteral("     <Parametros>") : QStringLiteral("      <Parametros>");
}
QString fechaComponente(bool st) {
    return st ? QStringLiteral("   </Componente>") : QStringLiteral("  </Componente>");
}

QString tipo(FormaIntegrador f) {
    return f == FormaIntegrador::Inteiro ? QStringLiteral("          <!--int-->")
                                         : QStringLiteral("          <!--string-->");
}
} // namespace

std::vector<Linha> modeloIntegrador(const Catalogo::Operacao &op) {
    const bool st = op.moldura == Catalogo::Moldura::Status;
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
    preto(abreParametros(st));
    preto(QStringLiteral("        <Parametro>"));
    preto(QStringLiteral("          <Nome>numeroSessao</Nome>"));
    vermelho((st ? QStringLiteral("         <Valor>") : QStringLiteral("          <Valor>")) +
             QLatin1String(op.modeloSessao) + QStringLiteral("</Valor>"));
    preto(QStringLiteral("        </Parametro>"));
    QList<Catalogo::Parametro> params(op.parametros.begin(), op.parametros.end());
    if (op.comNrDocumento)
        params.append(
            {.nomeDll = "nrDocumento", .nomeIntegrador = "nrDocumento", .modelo = op.modeloNrDocumento});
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
    preto(fechaComponente(st));
    preto(QStringLiteral("</Integrador>"));
    return l;
}

QStringList previewIntegrador(const Catalogo::Operacao &op, const QString &identificador,
                              const QStringList &valores) {
    const bool st = op.moldura == Catalogo::Moldura::Status;
    QStringList l;
    l << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>") << QStringLiteral("<Integrador>")
      << QStringLiteral("  <Identificador>")
      << QStringLiteral("    <Valor>") + identificador + QStringLiteral("</Valor>")
      << QStringLiteral("  </Identificador>") << QStringLiteral("  <Componente Nome=\"MF-e\">")
      << QStringLiteral("    <Metodo Nome=\"") + QLatin1String(op.metodo) + QStringLiteral("\">")
      << abreParametros(st);
    auto valor = [&](int i) { return i < valores.size() ? valores.at(i) : QString(); };
    l << QStringLiteral("        <Parametro>") << QStringLiteral("          <Nome>numeroSessao</Nome>");
    if (op.previewComTipos)
        l << tipo(FormaIntegrador::Inteiro);
    l << (st ? QStringLiteral("         <Valor>") : QStringLiteral("          <Valor>")) + valor(0) +
             QStringLiteral("</Valor>")
      << QStringLiteral("        </Parametro>");
    for (size_t i = 0; i < op.parametros.size(); ++i) {
        const auto &p = op.parametros[i];
        QString nome = QLatin1String(p.nomeIntegrador);
        QString v = valor(int(i) + 1);
        if (p.forma == FormaIntegrador::Documento)
            v = QStringLiteral("<![CDATA[") + v + QStringLiteral("]]>");
        l << QStringLiteral("        <Parametro>")
          << (st && nome == QLatin1String("codigoDeAtivacao") ? QStringLiteral("         <Nome>")
                                                              : QStringLiteral("          <Nome>")) +
                 nome + QStringLiteral("</Nome>");
        if (op.previewComTipos)
            l << tipo(p.forma);
        l << QStringLiteral("          <Valor>") + v + QStringLiteral("</Valor>")
          << QStringLiteral("        </Parametro>");
    }
    if (op.comNrDocumento)
        l << QStringLiteral("        <Parametro>") << QStringLiteral("          <Nome>nrDocumento</Nome>")
          << QStringLiteral("          <Valor>01</Valor>") << QStringLiteral("        </Parametro>");
    l << QStringLiteral("      </Parametros>") << QStringLiteral("    </Metodo>") << fechaComponente(st)
      << QStringLiteral("</Integrador>");
    return l;
}

} // namespace Modelos
