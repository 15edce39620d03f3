/*
 * Builds each operation's Comando from typed inputs: command-text values, preview values and call
 * arguments, kept in the same order after numeroSessao. Most builders trim the activation code and
 * show the same values in both places. AssociarAssinatura shows different values in the command
 * text and the preview. ConsultarNumeroSessao may set an error instead of an argument.
 * configuracao keeps the code untrimmed. mascarado masks secrets in all three lists, and mostrar
 * adds the preview when an identifier is given.
 */
#include "access/Entradas.h"

#include "access/DocumentoIntegrador.h"
#include "access/Segredos.h"
#include "logic/Ativacao.h"
#include "logic/Texto.h"

namespace Entradas {

namespace {
Argumento texto(const QString &t) {
    return Argumento::Txt(Texto::paraBytes(t));
}

// Values shown and sent alike.
Comando iguais(const QStringList &valores, std::vector<Argumento> argumentos) {
    return {valores, valores, std::move(argumentos), {}};
}

// Secrets masked in values that follow numeroSessao.
QStringList semSegredos(const Catalogo::Operacao &op, const QStringList &valores) {
    // Segredos::valores expects numeroSessao's slot first, so an empty entry is prepended and
    // dropped again after masking.
    return Segredos::valores(op, QStringList{QString()} + valores).mid(1);
}
} // namespace

QString documentoExibido(const QByteArray &dados) {
    // After trimming, each LF CR pair becomes one break: "a\n\rb" shows as two lines.
    return Texto::aparado(Texto::paraExibicao(dados)).replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
}

Comando nenhum() {
    return {};
}

Comando codigo(const QString &codigoAtivacao) {
    const QString c = Texto::aparado(codigoAtivacao);
    return iguais({c}, {texto(c)});
}

Comando ativarSAT(const QString &codigoAtivacao, const QString &cnpj, int cUF) {
    const QString c = Texto::aparado(codigoAtivacao);
    return iguais({QStringLiteral("1"), c, cnpj, QString::number(cUF)},
                  {Argumento::Int(1), texto(c), texto(cnpj), Argumento::Int(cUF)});
}

Comando associarAssinatura(const QString &codigoAtivacao, const QString &cnpjSoftwareHouse,
                           const QString &cnpjContribuinte, const QString &assinatura) {
    const QString c = Texto::aparado(codigoAtivacao);
    const QString cnpjValue = cnpjSoftwareHouse + cnpjContribuinte;
    const QString umaLinha = Ativacao::semQuebrasDeLinha(assinatura);
    // The command text is one line: line breaks go from every value; the preview shows the signature over
    // the lines as it was pasted.
    return {{Ativacao::semQuebrasDeLinha(c), cnpjValue, umaLinha},
            {c, cnpjValue, assinatura},
            {texto(c), texto(cnpjValue), texto(umaLinha)},
            {}};
}

Comando trocarCodigo(const QString &codigoAtivacao, bool emergencia, const QString &novoCodigo,
                     const QString &novoCodigoRedigitado) {
    const QString c = Texto::aparado(codigoAtivacao), novo = Texto::aparado(novoCodigo),
                  novo2 = Texto::aparado(novoCodigoRedigitado);
    // Choosing the emergency code gives opcao 2, sent as an int and shown as "2".
    const int opcao = emergencia ? 2 : 1;
    return iguais({c, QString::number(opcao), novo, novo2},
                  {texto(c), Argumento::Int(opcao), texto(novo), texto(novo2)});
}

Comando consultarNumeroSessao(const QString &codigoAtivacao, const QString &sessao) {
    Comando r = codigo(codigoAtivacao);
    r.valores << Texto::aparado(sessao);
    r.previa = r.valores;
    // The untrimmed text is converted while the trimmed one is shown. On failure no argument is
    // added, and 'erro' keeps the call from being made.
    if (const std::optional<int> n = Texto::inteiro(sessao))
        r.argumentos.push_back(Argumento::Int(*n));
    else
        r.erro = QStringLiteral("Sessão a Consultar: \"%1\" não é um número inteiro válido.").arg(sessao);
    return r;
}

Comando documento(const QString &codigoAtivacao, const QByteArray &dados) {
    const QString c = Texto::aparado(codigoAtivacao);
    // The bytes go as held; only the shown value is trimmed and decoded for display.
    return iguais({c, documentoExibido(dados)}, {texto(c), Argumento::Txt(dados)});
}

Comando cancelamento(const QString &codigoAtivacao, const QByteArray &chave, const QByteArray &dados) {
    const QString c = Texto::aparado(codigoAtivacao);
    return iguais({c, Texto::paraExibicao(chave), documentoExibido(dados)},
                  {texto(c), Argumento::Txt(chave), Argumento::Txt(dados)});
}

Comando configuracao(const QString &codigoAtivacao, const QString &dados) {
    return iguais({codigoAtivacao, dados}, {texto(codigoAtivacao), texto(dados)});
}

Comando mascarado(const Catalogo::Operacao &op, const Comando &c) {
    return {semSegredos(op, c.valores), semSegredos(op, c.previa), Segredos::argumentos(op, c.argumentos),
            c.erro};
}

QStringList mostrar(const Catalogo::Operacao &op, const QString &sessao, const Comando &c,
                    const std::optional<QString> &identificador) {
    // numeroSessao is prepended to both lists so the preview's value indices line up with
    // DocumentoIntegrador's rows.
    QStringList l{Catalogo::textoComando(op, QStringList{sessao} + c.valores)};
    if (!identificador)
        return l;
    l << QString() << QStringLiteral("------------  XML Integrador  ------------------------------")
      << QString();
    return l + DocumentoIntegrador::previa(op, *identificador, QStringList{sessao} + c.previa);
}

} // namespace Entradas
