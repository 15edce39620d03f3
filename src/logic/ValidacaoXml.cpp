/*
 * Checks a chosen XML file against the XSD picked by operation type and layout, and turns the
 * outcome into instructions for the command memo. valida first checks that the file exists, then
 * finds the schema through localizaEsquema, then runs the schema check and collects its reasons as
 * lines. Finally it sets the colour and validity from how many lines the memo ended up with. Every
 * early return leaves valido false.
 */
#include "logic/ValidacaoXml.h"

#include "logic/Arquivos.h"
#include "xmlutil/Validacao.h"

#include <QDir>
#include <QFile>

namespace ValidacaoXml {

namespace {
// More reasons than this would only bury the first ones; the rest are counted.
constexpr qsizetype MaximoDeMotivos = 1000;
} // namespace

QString localizaEsquema(const QString &nome, const QString &pastaPrograma) {
    const QString relativo = QStringLiteral("Schemas/") + nome;
    // The current directory is searched before the program's folder; an empty folder is skipped
    // rather than resolved as a relative path.
    for (const QString &pasta : {QDir::currentPath(), pastaPrograma}) {
        if (pasta.isEmpty())
            continue;
        const QString caminho = QDir(pasta).filePath(relativo);
        if (Arquivos::existe(caminho))
            return caminho;
    }
    return {};
}

Memo valida(Tipo tipo, const QString &arquivo, LayoutCFe layout, bool cfeEmitido,
            const QString &pastaPrograma) {
    const bool sete = layout == LayoutCFe::V007;
    // Failures show red when a CF-e is checked and green when a CFeCanc is checked.
    const bool cfe = tipo != Tipo::Cancelamento || cfeEmitido;
    const Cor cor = cfe ? Cor::Vermelho : Cor::Verde;
    Memo m;
    if (!Arquivos::existe(arquivo)) {
        // A missing file clears the memo only for a sale; the other types append to what is
        // already there.
        m.limpa = tipo == Tipo::CFeVenda;
        m.linhas << QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não existe.");
        return m;
    }
    const QString nome =
        cfe ? (sete ? QStringLiteral("CFeRecebido_7.xsd") : QStringLiteral("CFeRecebido.xsd"))
            : (sete ? QStringLiteral("CancRecebido_7.xsd") : QStringLiteral("CancRecebido.xsd"));
    const QString esquema = localizaEsquema(nome, pastaPrograma);
    if (esquema.isEmpty()) {
        m.limpa = tipo == Tipo::CFeVenda;
        m.cor = cor;
        m.linhas << (tipo == Tipo::CFeTeste ? QStringLiteral("Arquivo XSD não foi encontrado.")
                     : cfe ? QStringLiteral("Arquivo XSD para validação do CFe não foi encontrado.")
                           : QStringLiteral("Arquivo XSD para validação do CFeCanc não foi encontrado."));
        return m;
    }
    // Once the schema is found, the memo is always cleared.
    m.limpa = true;
    m.cor = cor;
    const QString versao = sete ? QStringLiteral("0.07") : QStringLiteral("0.06");
    m.linhas << (cfe ? QStringLiteral("Submetendo ao XSD do layout ")
                     : QStringLiteral("Submetendo ao XSD de cancelamento do layout ")) +
                    versao + QStringLiteral(" ...");
    const std::vector<std::string> motivos =
        xmlutil::ValidarXmlComXsd(Arquivos::caminhoNativo(arquivo), Arquivos::caminhoNativo(esquema));
    // A reason holding LFs becomes several lines, so the line count can exceed the reason count.
    // With 1500 reasons, 1000 are listed and then "... e mais 500 motivos."
    for (size_t i = 0; i < motivos.size() && static_cast<qsizetype>(i) < MaximoDeMotivos; ++i)
        m.linhas << QString::fromUtf8(motivos[i]).split(QLatin1Char('\n'));
    if (static_cast<qsizetype>(motivos.size()) > MaximoDeMotivos)
        m.linhas << QStringLiteral("... e mais %1 motivos.").arg(motivos.size() - MaximoDeMotivos);

    const QString ok = tipo == Tipo::CFeTeste ? QStringLiteral("Validação do XML OK.")
                       : cfe                  ? QStringLiteral("Validação do XML do CFe OK.")
                                              : QStringLiteral("Validação do XML do CFeCanc OK.");
    // Only the heading line means the check returned no reason: the file is valid and the memo
    // takes the window's text colour.
    if (m.linhas.size() == 1) {
        m.cor = Cor::TextoJanela;
        m.valido = true;
        m.linhas << ok;
    } else if (m.linhas.size() == 2 && tipo == Tipo::Cancelamento && cfe &&
               m.linhas.at(1).startsWith(QString::fromUtf8(xmlutil::NemValidoNemInvalido.data(),
                                                           xmlutil::NemValidoNemInvalido.size()))) {
        // An emitted CF-e: what the module added is not in the application's layout, and nothing else
        // is wrong.
        m.cor = Cor::TextoJanela;
        m.valido = true;
        m.linhas[1] = ok;
    }
    return m;
}

} // namespace ValidacaoXml
