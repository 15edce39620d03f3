/*
 * Turns a parsed command line into what each device operation sends: every entry of the operation
 * table pairs a catalogue page with its options, its usage text, a preparer that checks the
 * options and reads the input files into a Preparo, and, where the page has one, an analyser
 * giving the page's findings. Preparers throw Falha with Uso for a bad or missing option and with
 * Arquivo for a file that cannot be read or written. Analysers mostly take the options as they
 * come and leave judging them to Analise. The table is built once by operacoes(), and procura and
 * the help look entries up in it.
 */
#include "cli/OperacoesCli.h"

#include "logic/Analise.h"
#include "logic/Arquivos.h"
#include "logic/Ativacao.h"
#include "logic/Cancelamento.h"
#include "logic/Configuracao.h"
#include "logic/LayoutCFe.h"
#include "logic/Texto.h"
#include "logic/Venda.h"

#include <QDir>

namespace OperacoesCli {

namespace {
using LinhaDeComando::Opcao;

// ---- what the options hold ----------------------------------------------------------------------------

QString exige(const Entrada &e, const char *opcao) {
    // Presence is tested, not the value, so an option given with an empty value passes and returns
    // empty.
    if (!e.linha.tem(opcao))
        throw Falha(Uso, QStringLiteral("falta a opção --%1").arg(QLatin1String(opcao)));
    return e.linha.valor(opcao);
}

// Exactly one of two options.
bool primeiraDeDuas(const Entrada &e, const char *uma, const char *outra) {
    // Both given or both missing give the same usage error; the result is true when the first of
    // the two was given.
    if (e.linha.tem(uma) == e.linha.tem(outra))
        throw Falha(
            Uso,
            QStringLiteral("use --%1 ou --%2 (uma das duas)").arg(QLatin1String(uma), QLatin1String(outra)));
    return e.linha.tem(uma);
}

QString cnpj(const Entrada &e, const char *opcao) {
    const QString texto = exige(e, opcao);
    // cnpjEscrito gives the digits when the text has a CNPJ's form, with or without punctuation,
    // and nothing otherwise, which here is a usage error.
    const auto d = Ativacao::cnpjEscrito(texto);
    if (!d)
        throw Falha(Uso, QStringLiteral("--%1: \"%2\" não é um CNPJ: escreva os 14 dígitos, com ou sem a "
                                        "pontuação (11.222.333/0001-81)")
                             .arg(QLatin1String(opcao), texto));
    return *d;
}

// For "Analisar", a CNPJ as the page's check takes it: its digits when it has the form, else as typed.
QString cnpjParaAnalise(const Entrada &e, const char *opcao) {
    const QString texto = e.linha.valor(opcao);
    // Never throws: a malformed CNPJ goes on as typed, and a missing one as empty, for Analise to
    // report.
    return Ativacao::cnpjEscrito(texto).value_or(texto);
}

// The layout of --layout; none when not given.
std::optional<LayoutCFe> layout(const Entrada &e) {
    // Only the exact texts "0.06" and "0.07" are taken; anything else, an empty value included, is
    // a usage error.
    if (!e.linha.tem("layout"))
        return std::nullopt;
    const QString v = e.linha.valor("layout");
    if (v == QLatin1String("0.06"))
        return LayoutCFe::V006;
    if (v == QLatin1String("0.07"))
        return LayoutCFe::V007;
    throw Falha(Uso, QStringLiteral("--layout: \"%1\" não é 0.06 nem 0.07").arg(v));
}

// A document file as the page sends it (its lines, LF CR after each, as LeArquivo reads them), once it is
// known to be XML the device can take.
QByteArray documentoXml(const QString &caminho) {
    QByteArray dados;
    QString erro;
    // A file that cannot be read or is not XML the device takes ends the run with Arquivo and the
    // reader's message; otherwise its bytes are re-split into lines.
    if (!Arquivos::leXml(caminho, &dados, &erro).valido())
        throw Falha(Arquivo, erro);
    return Arquivos::emLinhas(dados);
}

QString nomeDe(const QString &caminho) {
    // The path is trimmed before its name part is taken.
    return Arquivos::nomeParte(Texto::aparado(caminho));
}

// The signature as the page's memo would hold it: a file's text without the blanks around it (the line
// break a file ends with), each line break a LF.
QString assinatura(const Entrada &e) {
    // Throws unless exactly one of the two options was given.
    if (primeiraDeDuas(e, "assinatura", "assinatura-arquivo"))
        return e.linha.valor("assinatura");
    QString erro;
    const std::optional<QByteArray> dados = Arquivos::le(e.linha.valor("assinatura-arquivo"), erro);
    if (!dados)
        throw Falha(Arquivo, erro);
    // Trimming first drops the line break a file ends with; then each CR LF becomes LF, so a file
    // saved with CR LF gives the same text as one saved with LF.
    return Texto::aparado(QString::fromUtf8(*dados)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString configuracao(const Entrada &e, bool variasRedes) {
    QString erro;
    // variasRedes selects the reading of several documents separated by "|", as the
    // several-networks page takes them.
    const auto dados = Configuracao::doArquivo(exige(e, "arquivo"), variasRedes, erro);
    if (!dados)
        throw Falha(Arquivo, erro);
    return *dados;
}

QString novoCodigo(const Entrada &e) {
    // --novo wins over QUILORA_NOVO_CODIGO even when it is given empty.
    const QString novo =
        e.linha.tem("novo") ? e.linha.valor("novo") : qEnvironmentVariable("QUILORA_NOVO_CODIGO");
    return novo;
}

// ---- the operations -------------------------------------------------------------------------------------

Preparo soCodigo(const Entrada &e) {
    // Only the command is filled; the document name, written files, warnings and log target stay
    // empty.
    return {Entradas::codigo(e.codigo), {}, {}, {}, {}};
}

QStringList analisaCodigo(const Entrada &e) {
    return Analise::soCodigo(e.codigo);
}

Preparo configura(const Entrada &e, bool variasRedes) {
    return {Entradas::configuracao(e.codigo, configuracao(e, variasRedes)), {}, {}, {}, {}};
}

QStringList analisaConfiguracao(const Entrada &e, bool variasRedes) {
    return Analise::configuracaoDoDocumento(e.codigo, configuracao(e, variasRedes), variasRedes);
}

Preparo ativa(const Entrada &e) {
    const QString documento = cnpj(e, "cnpj");
    const QString uf = exige(e, "uf");
    // posicaoUF takes the abbreviation or the IBGE code and gives a negative index for neither;
    // the code of the entry found is what is sent, so "SP" and "35" send the same thing.
    const int p = Ativacao::posicaoUF(uf);
    if (p < 0)
        throw Falha(
            Uso,
            QStringLiteral("--uf: \"%1\" não é uma UF: use a sigla (SP) ou o código do IBGE (35)").arg(uf));
    return {Entradas::ativarSAT(e.codigo, documento, Ativacao::unidadesFederativas()[size_t(p)].codigo),
            {},
            {},
            {},
            {}};
}

QStringList analisaAtivacao(const Entrada &e) {
    // Unlike ativa, an unknown UF is passed on as its negative position for the analysis to
    // report.
    return Analise::ativarSAT(e.codigo, cnpjParaAnalise(e, "cnpj"), Ativacao::posicaoUF(e.linha.valor("uf")));
}

Preparo associa(const Entrada &e) {
    // Both CNPJs are checked before the signature is read, so a bad CNPJ is reported before an
    // unreadable signature file.
    const QString sw = cnpj(e, "cnpj-sh"), contribuinte = cnpj(e, "cnpj");
    return {Entradas::associarAssinatura(e.codigo, sw, contribuinte, assinatura(e)), {}, {}, {}, {}};
}

QStringList analisaAssinatura(const Entrada &e) {
    // The signature as the memo holds it, a line break being the two characters CR LF.
    QString a = e.linha.tem("assinatura") || e.linha.tem("assinatura-arquivo") ? assinatura(e) : QString();
    // Since assinatura has already turned each CR LF into LF, this turns every line break into CR
    // LF without doubling any CR.
    a.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return Analise::associarAssinatura(e.codigo, cnpjParaAnalise(e, "cnpj"), cnpjParaAnalise(e, "cnpj-sh"),
                                       a);
}

Preparo testa(const Entrada &e) {
    Preparo p;
    QByteArray dados;
    if (e.linha.tem("arquivo")) {
        dados = documentoXml(e.linha.valor("arquivo"));
        p.nomeDocumento = nomeDe(e.linha.valor("arquivo"));
    } else {
        // Without --arquivo the built-in test CF-e is sent and nomeDocumento stays empty.
        p.avisos << QStringLiteral("Usando XML FimAFim Padrão");
        dados = Venda::cfeTestePadrao();
    }
    p.comando = Entradas::documento(e.codigo, dados);
    return p;
}

Preparo trocaCodigo(const Entrada &e) {
    const QString novo = novoCodigo(e);
    // A code of only blanks is refused too, but the value sent is the untrimmed one.
    if (Texto::aparado(novo).isEmpty())
        throw Falha(Uso,
                    QStringLiteral("informe o novo código com --novo ou na variável QUILORA_NOVO_CODIGO"));
    // The same new code fills both new-code inputs of trocarCodigo.
    return {Entradas::trocarCodigo(e.codigo, e.linha.tem("emergencia"), novo, novo), {}, {}, {}, {}};
}

QStringList analisaTrocaCodigo(const Entrada &e) {
    const QString novo = novoCodigo(e);
    return Analise::trocarCodigoDeAtivacao(e.linha.tem("emergencia"), e.codigo, novo, novo);
}

Preparo extraiLogs(const Entrada &e) {
    Preparo p = soCodigo(e);
    p.saidaLog = e.linha.valor("saida");
    // valor gives empty when the option is absent, so only a --saida given with an empty value is
    // refused; without it, saidaLog stays empty.
    if (e.linha.tem("saida") && p.saidaLog.isEmpty())
        throw Falha(Uso, QStringLiteral("--saida: falta o nome do arquivo"));
    return p;
}

Preparo vende(const Entrada &e) {
    const QString arquivo = exige(e, "arquivo");
    return {Entradas::documento(e.codigo, documentoXml(arquivo)), nomeDe(arquivo), {}, {}, {}};
}

QStringList analisaVenda(const Entrada &e) {
    // The path goes to Analise unread; judging the file is left to it.
    return Analise::enviarDadosVenda(e.codigo, e.linha.valor("arquivo"));
}

Preparo cancela(const Entrada &e) {
    // Exactly one source is required, and --layout is parsed before either file is read, so a bad
    // --layout is reported first.
    const bool pronto = primeiraDeDuas(e, "arquivo", "do-cfe");
    const std::optional<LayoutCFe> l = layout(e);
    Preparo p;
    if (pronto) {
        // A ready CFeCanc names the sale it cancels.
        const QString arquivo = e.linha.valor("arquivo");
        const QByteArray dados = documentoXml(arquivo);
        // The key is read from the file by its path, apart from the bytes already read for
        // sending.
        const auto chave = Cancelamento::chaveDoCFeCanc(arquivo);
        if (!chave)
            throw Falha(Arquivo, QStringLiteral("O arquivo %1 não traz a chave da venda (infCFe/@chCanc).")
                                     .arg(QDir::toNativeSeparators(arquivo)));
        p.comando = Entradas::cancelamento(e.codigo, *chave, dados);
        p.nomeDocumento = nomeDe(arquivo);
        return p;
    }
    // Generated from the emitted CF-e as "Gerar CFeCanc." does, kept in Temp, and sent as read from there.
    // The customer group goes whenever the CF-e has one, unless --layout 0.07 asks for the later layout's
    // empty group.
    const QString emitido = e.linha.valor("do-cfe");
    QString erro;
    const auto valores = Cancelamento::leCFeEmitido(emitido, erro);
    if (!valores)
        throw Falha(Arquivo, erro);
    const QByteArray arquivo =
        Cancelamento::arquivoCFeCanc(Cancelamento::MontaCFeCanc(*valores, l != LayoutCFe::V007));
    p.nomeDocumento = nomeDe(emitido);
    // The generated CFeCanc is written under pastaDados, named after the emitted CF-e's file,
    // before the call; it is listed in gravados so the report shows it.
    const QString gerado =
        Arquivos::caminhoSaida(e.pastaDados, Arquivos::Saida::CFeCancGerado, p.nomeDocumento);
    if (!Arquivos::grava(gerado, arquivo, &erro))
        throw Falha(Arquivo, erro);
    p.gravados << gerado;
    // The bytes sent are the ones just written, split into lines the same way documentoXml splits
    // a file that is read.
    p.comando = Entradas::cancelamento(e.codigo, valores->chave, Arquivos::emLinhas(arquivo));
    return p;
}

QStringList analisaCancelamento(const Entrada &e) {
    // Either source must give a document to send.
    const bool doEmitido = e.linha.tem("do-cfe");
    // With neither option given, arquivo is empty, the read fails and the document counts as
    // empty.
    const QString arquivo = e.linha.valor(doEmitido ? "do-cfe" : "arquivo");
    QString erro;
    const bool vazio = doEmitido ? !Cancelamento::leCFeEmitido(arquivo, erro)
                                 : !Arquivos::leXml(arquivo, nullptr, &erro).valido();
    return Analise::cancelarUltimaVenda(e.codigo, false, arquivo, e.pastaDados, vazio);
}

Preparo consultaSessao(const Entrada &e) {
    Preparo p{Entradas::consultarNumeroSessao(e.codigo, exige(e, "numero")), {}, {}, {}, {}};
    // Entradas reports a bad session number in comando.erro instead of throwing; here it becomes a
    // usage error.
    if (!p.comando.erro.isEmpty())
        throw Falha(Uso, p.comando.erro);
    return p;
}

QStringList analisaSessao(const Entrada &e) {
    return Analise::consultarNumeroSessao(e.linha.valor("numero"), e.codigo);
}

// The single-document configuration option; the several-networks entry has its own text for the
// same option name.
const Opcao ArquivoConfiguracao{"arquivo", "ARQUIVO",
                                "o documento de configuração, como o equipamento o recebe"};

// Entries follow the window's button order, which is not the page order (16 comes after 1, 15
// after 5); the page-0 entry has no options, prepares an empty Preparo and has no analysis.
std::vector<Operacao> monta() {
    using Catalogo::porPagina;
    return {
        {&porPagina(0), {}, "", [](const Entrada &) { return Preparo{}; }, nullptr},
        {&porPagina(1),
         {ArquivoConfiguracao},
         "--arquivo ARQUIVO",
         [](const Entrada &e) { return configura(e, false); },
         [](const Entrada &e) { return analisaConfiguracao(e, false); }},
        {&porPagina(16),
         {{"arquivo", "ARQUIVO",
           "os documentos de configuração separados por \"|\" (o primeiro obrigatório), como o equipamento "
           "os "
           "recebe"}},
         "--arquivo ARQUIVO",
         [](const Entrada &e) { return configura(e, true); },
         [](const Entrada &e) { return analisaConfiguracao(e, true); }},
        {&porPagina(2),
         {{"cnpj", "CNPJ", "o CNPJ do contribuinte"},
          {"uf", "UF", "a UF, pela sigla (SP) ou pelo código do IBGE (35)"}},
         "--cnpj CNPJ --uf UF",
         ativa,
         analisaAtivacao},
        {&porPagina(3),
         {{"cnpj-sh", "CNPJ", "o CNPJ da software house"},
          {"cnpj", "CNPJ", "o CNPJ do contribuinte"},
          {"assinatura", "TEXTO", "a assinatura do aplicativo comercial"},
          {"assinatura-arquivo", "ARQUIVO", "o arquivo que traz a assinatura"}},
         "--cnpj-sh CNPJ --cnpj CNPJ (--assinatura TEXTO | --assinatura-arquivo ARQUIVO)",
         associa,
         analisaAssinatura},
        {&porPagina(4),
         {{"arquivo", "ARQUIVO", "o CF-e de teste (padrão: o CF-e de teste embutido)"}},
         "[--arquivo ARQUIVO]",
         testa,
         analisaCodigo},
        {&porPagina(5), {}, "", soCodigo, analisaCodigo},
        {&porPagina(15), {}, "", soCodigo, analisaCodigo},
        {&porPagina(6),
         {{"novo", "CODIGO", "o novo código de ativação (ou a variável QUILORA_NOVO_CODIGO)"},
          {"emergencia", nullptr, "o código dado em --codigo é o código de emergência"}},
         "--novo CODIGO [--emergencia]",
         trocaCodigo,
         analisaTrocaCodigo},
        {&porPagina(7),
         {{"saida", "ARQUIVO", "grava o log decodificado neste arquivo"}},
         "[--saida ARQUIVO]",
         extraiLogs,
         analisaCodigo},
        {&porPagina(8),
         {{"arquivo", "ARQUIVO", "o CF-e da venda"}},
         "--arquivo ARQUIVO",
         vende,
         analisaVenda},
        {&porPagina(9),
         {{"arquivo", "ARQUIVO", "um CFeCanc pronto"},
          {"do-cfe", "ARQUIVO", "o CF-e emitido, de que o CFeCanc é gerado (em Temp/Canc_<nome>)"},
          {"layout", "0.06|0.07", "com --do-cfe e 0.07: o CFeCanc sai com o grupo do cliente vazio"}},
         "(--arquivo CFECANC | --do-cfe CFE [--layout 0.06|0.07])",
         cancela,
         analisaCancelamento},
        {&porPagina(10),
         {{"numero", "N", "o número da sessão a consultar"}},
         "--numero N",
         consultaSessao,
         analisaSessao},
        {&porPagina(11), {}, "", soCodigo, analisaCodigo},
        {&porPagina(12), {}, "", soCodigo, analisaCodigo},
        {&porPagina(13), {}, "", soCodigo, analisaCodigo},
    };
}

} // namespace

const std::vector<Operacao> &operacoes() {
    // A function-local static, so the table is built once, on first use, and pointers from procura
    // stay valid.
    static const std::vector<Operacao> v = monta();
    return v;
}

const Operacao *procura(const QString &nome) {
    for (const Operacao &o : operacoes())
        if (nome.compare(QLatin1String(o.catalogo->nome), Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

bool pedeCodigo(const Catalogo::Operacao &op) {
    // Decided by the catalogue's parameters, not by the option table: any parameter named
    // codigoDeAtivacao makes the code required.
    for (const auto &p : op.parametros)
        if (qstrcmp(p.nomeDll, "codigoDeAtivacao") == 0)
            return true;
    return false;
}

QString linhaDeUso(const Operacao &o) {
    QString l = QStringLiteral("quilora-cli [opções globais] ") + QLatin1String(o.catalogo->nome);
    // An empty usage text adds nothing, so the line has no trailing space.
    if (*o.uso)
        l += QLatin1Char(' ') + QString::fromUtf8(o.uso);
    return l;
}

} // namespace OperacoesCli
