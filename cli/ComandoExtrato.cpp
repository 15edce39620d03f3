/*
 * Runs the extrato command. It checks the single positional file and the options, then reads the
 * document and, with --cfe, the cancelled CF-e. It builds the receipt model with Extrato::extrato,
 * prints the layout's warnings on standard error and saves the model as PDF or PNG. Every failure
 * is raised as OperacoesCli::Falha of kind usage, file or other code. On success it prints one
 * line or a JSON object and returns Sucesso.
 */
#include "cli/ComandoExtrato.h"

#include "cli/Apresentacao.h"
#include "cli/OperacoesCli.h"
#include "extrato/Renderizador.h"
#include "logic/Arquivos.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ComandoExtrato {

namespace {
using OperacoesCli::Falha;

// A file that cannot be read becomes a file-kind failure carrying the message from Arquivos::le.
QByteArray le(const QString &arquivo) {
    QString erro;
    const auto dados = Arquivos::le(arquivo, erro);
    if (!dados)
        throw Falha(OperacoesCli::Arquivo, erro);
    return *dados;
}
} // namespace

const std::vector<LinhaDeComando::Opcao> *opcoes(const QStringList &) {
    static const std::vector<LinhaDeComando::Opcao> v{
        {"pdf", "SAÍDA", "grava o extrato em PDF"},
        {"png", "SAÍDA", "grava o extrato em PNG (203 dpi, um pixel por ponto da impressora)"},
        {"cfe", "CF-E", "o CF-e cancelado, para o extrato de um CFeCanc (o QR Code da venda)"},
        {"largura", "80|58", "a largura do papel em mm (padrão: 80)"},
        {"resumido", nullptr, "o extrato resumido, sem os itens"},
    };
    return &v;
}

int executa(const ComandosExtras::Contexto &c) {
    const LinhaDeComando::Linha &l = c.linha;
    if (l.posicionais.isEmpty())
        throw Falha(OperacoesCli::Uso, QStringLiteral("extrato: falta o arquivo"));
    if (l.posicionais.size() > 1)
        throw Falha(OperacoesCli::Uso, QStringLiteral("argumento inesperado: %1").arg(l.posicionais.at(1)));
    // Equal answers mean either neither option or both were given; both cases are refused, since
    // exactly one output format is required.
    if (l.tem("pdf") == l.tem("png"))
        throw Falha(OperacoesCli::Uso, QStringLiteral("extrato: use --pdf ou --png"));
    Extrato::Opcoes formato;
    const QString largura = l.tem("largura") ? l.valor("largura") : QStringLiteral("80");
    // 80 leaves the default width of Opcoes; any other value, such as 76, is a usage error.
    if (largura == QLatin1String("58"))
        formato.largura = Extrato::Largura::Mm58;
    else if (largura != QLatin1String("80"))
        throw Falha(OperacoesCli::Uso, QStringLiteral("--largura: \"%1\" não é 80 nem 58").arg(largura));
    formato.resumido = l.tem("resumido");
    const bool pdf = l.tem("pdf");
    const QString saida = l.valor(pdf ? "pdf" : "png");
    const QString arquivo = l.posicionais.first();

    const QByteArray documento = le(arquivo);
    // Without --cfe, the cancelled document is an empty byte array.
    const QByteArray cancelado = l.tem("cfe") ? le(l.valor("cfe")) : QByteArray();
    QString erro;
    const auto modelo = Extrato::extrato(documento, formato, cancelado, &erro);
    // The model's error message is prefixed with the input path in native form.
    if (!modelo)
        throw Falha(OperacoesCli::OutroCodigo,
                    QDir::toNativeSeparators(arquivo) + QStringLiteral(": ") + erro);
    // Warnings are printed before saving, so they appear even when the save then fails.
    const QStringList avisos = Renderizador::Diagramacao(*modelo).avisos();
    for (const QString &a : avisos)
        Apresentacao::escreve(stderr, QStringLiteral("aviso: ") + a + QLatin1Char('\n'));
    if (!(pdf ? Renderizador::salvaPdf(*modelo, saida, &erro)
              : Renderizador::salvaPng(*modelo, saida, &erro)))
        throw Falha(OperacoesCli::Arquivo, erro);

    const QString linha = QStringLiteral("Extrato gravado: ") + QDir::toNativeSeparators(saida);
    if (c.json) {
        const QJsonObject o{{QStringLiteral("comando"), QStringLiteral("extrato")},
                            {QStringLiteral("arquivo"), arquivo},
                            {QStringLiteral("saida"), saida},
                            {QStringLiteral("formato"), pdf ? QStringLiteral("pdf") : QStringLiteral("png")},
                            {QStringLiteral("largura"), largura},
                            {QStringLiteral("resumido"), formato.resumido},
                            {QStringLiteral("avisos"), QJsonArray::fromStringList(avisos)}};
        // The JSON keeps the output path as given, while the text line shows it with native
        // separators.
        Apresentacao::escreve(stdout, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    } else {
        Apresentacao::escreve(stdout, linha + QLatin1Char('\n'));
    }
    return OperacoesCli::Sucesso;
}

} // namespace ComandoExtrato
