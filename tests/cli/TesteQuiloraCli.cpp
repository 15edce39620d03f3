// quilora-cli as a shell session runs it: the staged program copied into a program folder of the test's,
// run in a data folder of its own, against the emulated driver and the Integrador emulator's process.
#include "comum/Apoio.h"
#include "comum/Impressao.h"
#include "e2e/ProcessoIntegrador.h"
#include "logic/Cancelamento.h"
#include "logic/Extrato.h"
#include "logic/FormatoBR.h"
#include "logic/Respostas.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A finished run: its exit code (-1 when the process did not end normally) and its standard output
// and error decoded as UTF-8.
struct Saida {
    int codigo = -1;
    QString out, err;
};

// Lets a failure message print a whole run: exit code, then output, then error.
std::ostream &operator<<(std::ostream &os, const Saida &s) {
    return os << "saída " << s.codigo << "\n" << s.out.toStdString() << "\n" << s.err.toStdString();
}

// Standard output must be one JSON document; a parse error is recorded as a failure, yet the
// object is still returned (empty for a null document), so later checks fail on missing keys
// rather than stopping the test.
QJsonObject json(const Saida &s) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(s.out.toUtf8(), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << s.out.toStdString();
    return d.object();
}

// The document a success reply carries at a line of its line list, as it must be kept.
QByteArray documento(const QString &resposta, int linha) {
    // Takes field 'linha' of the reply's line list (5 for TesteFimAFim, 6 for the sales and
    // cancellations below), decodes it from Base64 and gives it CR LF line ends; kept files are
    // compared byte for byte with this.
    return Respostas::comQuebrasCRLF(
        Respostas::deBase64(Respostas::listaLinhas(resposta.toUtf8()).value(linha)));
}

// Absolute paths, so they resolve whatever the runner's working folder is.
const QString Venda = QStringLiteral(QV_DADOS "/exemplos/venda.xml");
const QString Assinatura = QStringLiteral(QV_DADOS "/exemplos/assinatura.txt");

} // namespace

// Each test gets a fresh temporary base holding a program folder with the copied runner, driver
// and schemas, a data folder used as the working directory, the emulated device's folder, and the
// path of the Integrador folder named in the .ini.
class QuiloraCliEmulado : public ::testing::Test {
protected:
    void SetUp() override {
        // Only these three are made here; raiz stays absent unless a test or the emulator process
        // creates it.
        for (const QString &p : {programa, dados, dispositivo})
            QDir().mkpath(p);
        // The copy puts the runner in the same folder as the driver and the .ini this fixture
        // writes there.
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(QV_DIST "/quilora-cli" QV_EXE), programa + "/quilora-cli" QV_EXE));
#ifdef Q_OS_WIN
        // On Windows the emulated driver is placed under the name mfe.dll.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QV_DRIVER_EMULADO), programa + "/mfe.dll"));
        // A Windows program folder carries the DLLs and Qt plugins its programs load (the test programs'
        // folder has them all).
        for (const char *dll :
             {"Qt6Core.dll", "Qt6Gui.dll", "Qt6Sql.dll", "libxml2.dll", "libzint.dll", "libstdc++-6.dll",
              "libgcc_s_dw2-1.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll", "platforms/qoffscreen.dll",
              "sqldrivers/qsqlite.dll"}) {
            const QString origem = QStringLiteral(QV_BIN "/") + dll;
            // Both toolchains' runtime names are listed; only those present in the test programs'
            // folder are copied.
            if (!QFileInfo::exists(origem))
                continue; // the other target's runtime
            // Folders such as platforms and sqldrivers are made first, since QFile::copy does not
            // create them.
            QDir().mkpath(QFileInfo(programa + "/" + dll).path());
            ASSERT_TRUE(QFile::copy(origem, programa + "/" + dll)) << dll;
        }
#else
        // The versioned library is copied and libmfe.so made a relative symbolic link to it, so
        // both names reach the same file.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QV_DIST "/libmfe.so.1.4.2"), programa + "/libmfe.so.1.4.2"));
        ASSERT_TRUE(QFile::link("libmfe.so.1.4.2", programa + "/libmfe.so"));
#endif
        // Only the files at the top of the test data's Schemas folder are copied; subfolders are
        // not.
        QDir().mkpath(programa + "/Schemas");
        for (const QString &x : QDir(QStringLiteral(QV_DADOS "/Schemas")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(QV_DADOS "/Schemas/") + x, programa + "/Schemas/" + x);
    }
    // Writes the .ini into the program folder with the access mode (DLL or INTEGRADOR) and the
    // Integrador folder; CodigosDeSaida later deletes it to test a run without one.
    void ini(const QString &acesso) {
        escreveArquivo(
            programa + "/QuiloraVoda.ini",
            QStringLiteral("[DEFAULT]\nACESSO=%1\n\n[INTEGRADOR]\nPASTA=%2\n").arg(acesso, raiz).toUtf8());
    }
    // Starts the runner without waiting; the caller owns the returned QProcess. With the data
    // folder as working directory, relative paths in arguments such as rede.xml or
    // Retornos/Resp_venda.xml resolve there, and MFE_EMULADOR_DIR points the emulated device at
    // the device folder.
    QProcess *inicia(const QStringList &args, const QHash<QString, QString> &ambiente = {}) {
        auto *p = new QProcess;
        p->setProgram(programa + "/quilora-cli");
        p->setArguments(args);
        p->setWorkingDirectory(dados);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MFE_EMULADOR_DIR", dispositivo);
        // The activation codes are taken out of the inherited environment so a value set in the
        // shell cannot supply a code a test leaves out (BloquearSAT without --codigo must exit 2);
        // tests put them back through 'ambiente'.
        env.remove("QUILORA_CODIGO");
        env.remove("QUILORA_NOVO_CODIGO");
        // Entries of 'ambiente' override inherited ones; an empty value, as Extrato gives
        // QT_QPA_PLATFORM, is set empty, not removed.
        for (auto it = ambiente.begin(); it != ambiente.end(); ++it)
            env.insert(it.key(), it.value());
        p->setProcessEnvironment(env);
        p->start();
        return p;
    }
    // Waits up to two minutes; a crash or a kill gives codigo -1, which matches no expected exit
    // code. Every run is appended to 'saidas' for semSegredo.
    static Saida termina(QProcess &p) {
        p.waitForFinished(120000);
        Saida s{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
#ifdef Q_OS_WIN
        // Text written by a Windows console program ends its lines with CR LF.
        s.out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        s.err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
        saidas << s;
        return s;
    }
    // Runs to the end; the unique_ptr deletes the process after termina has read its output.
    Saida roda(const QStringList &args, const QHash<QString, QString> &ambiente = {}) {
        std::unique_ptr<QProcess> p(inicia(args, ambiente));
        return termina(*p);
    }
    // With the activation code on the command line, as a script would give it.
    Saida comCodigo(const QStringList &args) {
        // --codigo goes before the operation, as a global option.
        return roda(QStringList{"--codigo", Codigo} + args);
    }
    // Activates the emulated device with Codigo and associates the signature file, the state most
    // operations below need; the CNPJ is given once with punctuation and once as digits.
    void ativaEAssocia() {
        Saida s = comCodigo({"AtivarSAT", "--cnpj", "11.222.333/0001-81", "--uf", "SP"});
        ASSERT_EQ(s.codigo, 0) << s;
        s = comCodigo({"AssociarAssinatura", "--cnpj-sh", "12.345.678/0001-95", "--cnpj", "11222333000181",
                       "--assinatura-arquivo", Assinatura});
        ASSERT_EQ(s.codigo, 0) << s;
    }
    // No output of any run, and no file in the program and data folders (when the test wrote none that
    // holds it), holds the secret.
    void semSegredo(const QString &segredo, bool nosArquivos = true) {
        // Covers every run of the current test, since saidas is emptied in TearDown.
        for (const Saida &s : saidas)
            EXPECT_FALSE(s.out.contains(segredo) || s.err.contains(segredo)) << s;
        // With nosArquivos false only the outputs are searched, for a value the test itself wrote
        // into a file of the data folder.
        for (const QString &pasta : nosArquivos ? QStringList{programa, dados} : QStringList{}) {
            // Recurses into subfolders, so the history database and the files under Retornos, Temp
            // and logs are searched too.
            QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString f = it.next();
                EXPECT_FALSE(leArquivo(f).contains(segredo.toUtf8())) << f.toStdString();
            }
        }
    }
    // The line of the text output that is a reply string with that result code.
    static QString linhaDaResposta(const Saida &s, const QString &codigo) {
        // A reply line starts with a six-digit session and then the code between pipes, e.g.
        // "004242|08000|SAT em operação||" for codigo "08000". The first such line is returned,
        // empty when there is none.
        const QRegularExpression r("^\\d{6}\\|" + codigo + "\\|");
        for (const QString &l : s.out.split('\n'))
            if (r.match(l).hasMatch())
                return l;
        return {};
    }

    // saidas is static because termina, which fills it, is static; it is shared by all tests and
    // cleared after each.
    static inline const QString Codigo = QStringLiteral("codigo123");
    static inline QList<Saida> saidas;
    // Declared before the folder members, which are initialised from it; QTemporaryDir removes the
    // whole tree when the fixture is destroyed.
    QTemporaryDir base;
    const QString programa = base.filePath("programa"), dados = base.filePath("dados"),
                  dispositivo = base.filePath("dispositivo"), raiz = base.filePath("Integrador");
    void TearDown() override {
        saidas.clear();
    }
};

// In the access mode of the test's parameter, the .ini saying it; the Integrador emulator runs for the
// second and must stop cleanly.
class CliNosDoisAcessos : public QuiloraCliEmulado, public ::testing::WithParamInterface<const char *> {
protected:
    // The base SetUp runs first so the program folder exists before the .ini goes into it; the
    // Integrador emulator process starts only for the INTEGRADOR parameter, on the same Integrador
    // and device folders.
    void SetUp() override {
        QuiloraCliEmulado::SetUp();
        ini(QString::fromLatin1(GetParam()));
        if (integrador())
            emulador = std::make_unique<ProcessoIntegrador>(raiz, dispositivo);
    }
    void TearDown() override {
        // Checked before the base TearDown; the emulator is destroyed with the fixture, before
        // 'base' removes its folders.
        if (emulador) {
            EXPECT_EQ(emulador->para(), 0);
        }
        QuiloraCliEmulado::TearDown();
    }
    // The parameter is exactly "DLL" or "INTEGRADOR", compared as bytes.
    bool integrador() const { return QByteArrayView(GetParam()) == "INTEGRADOR"; }
    std::unique_ptr<ProcessoIntegrador> emulador;
};

// One session in order, each step relying on the state the last left in the emulated device:
// query, activation, signature, built-in test, a sale, its cancellation and a refused repeat, a
// second sale cancelled from its CF-e, status, logs and a session lookup.
TEST_P(CliNosDoisAcessos, Passeio) {
    // The device answers; off a terminal, the wait is not counted down on standard error.
    Saida s = roda({"ConsultarSAT"});
    ASSERT_EQ(s.codigo, 0) << s;
    const QStringList consulta = s.out.split('\n');
    // The first output line echoes the call with the six-digit session the runner chose.
    EXPECT_TRUE(QRegularExpression("^ConsultarSAT\\(\\d{6}\\)$").match(consulta.first()).hasMatch()) << s;
    EXPECT_TRUE(linhaDaResposta(s, "08000").endsWith("|08000|SAT em operação||")) << s;
    // The Integrador XML headings appear exactly when the access is INTEGRADOR.
    EXPECT_EQ(s.out.contains("------------  XML Integrador  ------------------------------"), integrador());
    EXPECT_EQ(s.out.contains("---- Resposta XML Integrador -------------------------"), integrador());
    EXPECT_EQ(s.err, "");

    s = comCodigo({"AtivarSAT", "--cnpj", "11.222.333/0001-81", "--uf", "SP"});
    ASSERT_EQ(s.codigo, 0) << s;
    // The echoed call shows the activation code as eight asterisks, the CNPJ as digits only and
    // the UF SP as 35.
    EXPECT_TRUE(
        QRegularExpression("^AtivarSAT\\(\\d{6},1,\\*{8},11222333000181,35\\)\n").match(s.out).hasMatch())
        << s;
    s = comCodigo({"AssociarAssinatura", "--cnpj-sh", "12.345.678/0001-95", "--cnpj", "11222333000181",
                   "--assinatura-arquivo", Assinatura});
    ASSERT_EQ(s.codigo, 0) << s;

    // The built-in test CF-e, its returned CF-e kept as the window keeps it.
    s = comCodigo({"TesteFimAFim"});
    ASSERT_EQ(s.codigo, 0) << s;
    EXPECT_EQ(s.err, "Usando XML FimAFim Padrão\n");
    const QString fimAFim = dados + "/Retornos/Resp_CFeFimAFim.xml";
    // The kept file must equal field 5 of the 09000 reply, decoded and with CR LF line ends.
    EXPECT_EQ(leArquivo(fimAFim), documento(linhaDaResposta(s, "09000"), 5));
    EXPECT_TRUE(leArquivo(fimAFim).contains("<xProd>MiniPc Orvalen</xProd>"));
    // The kept path is printed last, with native separators.
    EXPECT_TRUE(s.out.endsWith("\nArquivo gravado: " + QDir::toNativeSeparators(fimAFim) + "\n")) << s;

    // The example sale.
    s = comCodigo({"--json", "EnviarDadosVenda", "--arquivo", Venda});
    ASSERT_EQ(s.codigo, 0) << s;
    // In JSON mode 'campos' is the reply split on pipes; index 8 of a sale's reply is the key,
    // which starts with "CFe".
    const QJsonObject venda = json(s);
    const QString resposta = venda["resposta"].toString();
    const QString vendido = dados + "/Retornos/Resp_venda.xml";
    // Only the kept file is listed in 'arquivos'.
    EXPECT_EQ(venda["arquivos"].toArray(), QJsonArray{QDir::toNativeSeparators(vendido)});
    EXPECT_EQ(leArquivo(vendido), documento(resposta, 6));
    const QString chave = venda["campos"].toArray().at(8).toString();
    EXPECT_TRUE(chave.startsWith("CFe")) << resposta.toStdString();
    EXPECT_TRUE(venda["linhas"].toArray().contains("Chave de Consulta: " + chave));

    // Cancelled with a ready CFeCanc, made from the sale as the sale page's button makes it.
    QString erro;
    // Reads the values of the kept sale and builds from them the ready CFeCanc file under
    // Para_Cancelar, which is then given to the runner by a relative path.
    const auto valores = Cancelamento::leCFeEmitido(vendido, erro);
    ASSERT_TRUE(valores) << erro.toStdString();
    escreveArquivo(dados + "/Para_Cancelar/C_venda.xml",
                   Cancelamento::arquivoCFeCanc(Cancelamento::MontaCFeCanc(*valores, true)));
    s = comCodigo({"CancelarUltimaVenda", "--arquivo", "Para_Cancelar/C_venda.xml"});
    ASSERT_EQ(s.codigo, 0) << s;
    EXPECT_TRUE(s.out.startsWith("CancelarUltimaVenda(")) << s;
    // The first output line carries the masked code, the sale's key and the CFeCanc XML inline.
    EXPECT_TRUE(s.out.section('\n', 0, 0).contains(",********," + chave + ",<?xml")) << s;
    EXPECT_TRUE(leArquivo(dados + "/Retornos/RespCanc_C_venda.xml").contains("<CFeCanc>"));
    // Again: refused by the device.
    s = comCodigo({"CancelarUltimaVenda", "--arquivo", "Para_Cancelar/C_venda.xml"});
    // The same sale again: exit 1 for a refusal by the device, reply 07007 with 1218 among its
    // fields.
    EXPECT_EQ(s.codigo, 1) << s;
    EXPECT_TRUE(linhaDaResposta(s, "07007").contains("|1218|")) << s;

    // Another sale, cancelled from its emitted CF-e: the CFeCanc generated into Temp is sent.
    ASSERT_EQ(comCodigo({"EnviarDadosVenda", "--arquivo", Venda}).codigo, 0);
    // With --do-cfe the runner generates the CFeCanc into Temp/Canc_<name> and keeps the reply as
    // Retornos/RespCanc_<name>; both are listed, in that order.
    s = comCodigo({"--json", "CancelarUltimaVenda", "--do-cfe", "Retornos/Resp_venda.xml"});
    ASSERT_EQ(s.codigo, 0) << s;
    const QJsonObject j = json(s);
    EXPECT_EQ(j["arquivos"].toArray(),
              (QJsonArray{QDir::toNativeSeparators(dados + "/Temp/Canc_Resp_venda.xml"),
                          QDir::toNativeSeparators(dados + "/Retornos/RespCanc_Resp_venda.xml")}));
    // The buyer's CPF of the sale is carried into the generated CFeCanc.
    EXPECT_TRUE(leArquivo(dados + "/Temp/Canc_Resp_venda.xml").contains("<CPF>52998224725</CPF>"));
    EXPECT_EQ(j["mensagem"], "Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado");
    EXPECT_EQ(leArquivo(dados + "/Retornos/RespCanc_Resp_venda.xml"), documento(j["resposta"].toString(), 6));

    // Status, log, and the reply of an earlier session.
    s = comCodigo({"ConsultarStatusOperacional"});
    ASSERT_EQ(s.codigo, 0) << s;
    // The status fields are printed as a label, a row of dots and the value.
    EXPECT_TRUE(s.out.contains("\n ESTADO_OPERACAO .. DESBLOQUEADO\n")) << s;
    s = comCodigo({"ConsultarStatusOperacionalMFE"});
    ASSERT_EQ(s.codigo, 0) << s;
    // The relative --saida resolves in the data folder; the logs folder does not exist before this
    // run.
    s = comCodigo({"ExtrairLogs", "--saida", "logs/eventos.txt"});
    ASSERT_EQ(s.codigo, 0) << s;
    EXPECT_TRUE(s.out.contains("\n---- Log Decodificado --------------------------------\n")) << s;
    const QByteArray log = leArquivo(dados + "/logs/eventos.txt");
    EXPECT_TRUE(log.contains("|SAT|info|")) << log.toStdString();
    // The first line of the written log, trimmed, also appears in the output.
    EXPECT_TRUE(s.out.contains(QString::fromUtf8(log.left(log.indexOf('\n')).trimmed())));
    // The session is the one of the --do-cfe cancellation; the lookup's reply starts with that
    // session and code 07000.
    s = comCodigo({"ConsultarNumeroSessao", "--numero", j["sessao"].toString()});
    EXPECT_EQ(s.codigo, 0) << s;
    EXPECT_TRUE(linhaDaResposta(s, "07000").startsWith(j["sessao"].toString() + "|07000|")) << s;

    // Searches every run of this long test and every file it left.
    semSegredo(Codigo);
}

// Network configuration, block, unblock, software update and three changes of code, with all three
// secrets checked at the end.
TEST_P(CliNosDoisAcessos, ConfiguracaoECodigos) {
    ativaEAssocia();
    const QString rede = "<config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan><lanIP>192.168.000.050"
                         "</lanIP><lanMask>255.255.255.000</lanMask><lanGW>192.168.000.001</lanGW><proxy>1"
                         "</proxy><proxy_ip>192.168.000.002</proxy_ip><proxy_porta>3128</proxy_porta>"
                         "<proxy_user>ana</proxy_user><proxy_senha>s3nha-proxy</proxy_senha></config>";
    // The file ends with a newline; the MFE variant gets the same configuration followed by "|||".
    escreveArquivo(dados + "/rede.xml", rede.toUtf8() + "\n");
    Saida s = comCodigo({"ConfigurarInterfaceDeRede", "--arquivo", "rede.xml"});
    EXPECT_EQ(s.codigo, 0) << s;
    escreveArquivo(dados + "/redes.xml", (rede + "|||").toUtf8());
    s = comCodigo({"ConfigurarInterfaceDeRedeMFE", "--arquivo", "redes.xml"});
    EXPECT_EQ(s.codigo, 0) << s;
    // The proxy password goes to the device, never to the output.
    EXPECT_TRUE(s.out.contains("<proxy_senha>********</proxy_senha>")) << s;
    // The LAN IP just configured shows in the status.
    s = comCodigo({"ConsultarStatusOperacional"});
    EXPECT_TRUE(s.out.contains("\n LAN_IP ........... 192.168.000.050\n")) << s;

    // Each must exit 0 on the activated device.
    for (const char *op : {"BloquearSAT", "DesbloquearSAT", "AtualizarSoftwareSAT"})
        EXPECT_EQ(comCodigo({op}).codigo, 0) << op;

    // A new code, then back, the codes given by the environment.
    s = comCodigo({"TrocarCodigoDeAtivacao", "--novo", "novo45678"});
    ASSERT_EQ(s.codigo, 0) << s;
    EXPECT_TRUE(s.out.contains("TrocarCodigoDeAtivacao(")) << s;
    // The current and both new codes are masked; the number before them is 1 here and 2 with
    // --emergencia.
    EXPECT_TRUE(s.out.section('\n', 0, 0).endsWith(",********,1,********,********)")) << s;
    EXPECT_EQ(comCodigo({"ConsultarStatusOperacional"}).codigo, 1);
    // Back to Codigo with both codes from the environment, which inicia otherwise clears.
    s = roda({"TrocarCodigoDeAtivacao"}, {{"QUILORA_CODIGO", "novo45678"}, {"QUILORA_NOVO_CODIGO", Codigo}});
    ASSERT_EQ(s.codigo, 0) << s;
    // The emergency code authorises it too (the emulated device's default).
    s = roda({"--codigo", "EMERGENCIA123", "TrocarCodigoDeAtivacao", "--emergencia", "--novo", Codigo});
    ASSERT_EQ(s.codigo, 0) << s;
    EXPECT_TRUE(s.out.section('\n', 0, 0).endsWith(",********,2,********,********)")) << s;
    // The last change set Codigo again, so it works once more.
    EXPECT_EQ(comCodigo({"ConsultarStatusOperacional"}).codigo, 0);

    semSegredo(Codigo);
    semSegredo("novo45678");
    // Outputs only, because the test wrote this password into rede.xml itself.
    semSegredo("s3nha-proxy", false);
}

// The key list is compared in full, in sorted order as QJsonObject keeps it; --sessao 4242 comes
// back padded to six digits, "004242".
TEST_P(CliNosDoisAcessos, UmObjetoJson) {
    Saida s = roda({"--json", "--sessao", "4242", "ConsultarSAT"});
    ASSERT_EQ(s.codigo, 0) << s;
    const QJsonObject j = json(s);
    EXPECT_EQ(j.keys(), (QStringList{"acesso", "arquivos", "campos", "chamada", "codigo", "desfecho",
                                     "duracao_ms", "linhas", "mensagem", "operacao", "resposta", "sessao"}));
    EXPECT_EQ(j["operacao"], "ConsultarSAT");
    EXPECT_EQ(j["acesso"], integrador() ? "integrador" : "dll");
    EXPECT_EQ(j["sessao"], "004242");
    EXPECT_EQ(j["chamada"], "ConsultarSAT(004242)");
    EXPECT_EQ(j["resposta"], "004242|08000|SAT em operação||");
    EXPECT_EQ(j["codigo"], "08000");
    EXPECT_EQ(j["mensagem"], "SAT em operação");
    EXPECT_EQ(j["campos"].toArray(), (QJsonArray{"004242", "08000", "SAT em operação", ""}));
    EXPECT_EQ(j["desfecho"], "resposta");
    // toInteger(-1) makes a missing or non-numeric duration fail the check.
    EXPECT_GE(j["duracao_ms"].toInteger(-1), 0);
    EXPECT_EQ(s.err, "");

    // A reply with another code: exit 1, the same object; the status lines only on success.
    s = roda({"--json", "--codigo", "errado12", "ConsultarStatusOperacional"});
    // A wrong code gets a 10xxx reply: exit 1, and 'linhas' stays empty.
    EXPECT_EQ(s.codigo, 1) << s;
    EXPECT_TRUE(json(s)["codigo"].toString().startsWith("10")) << s;
    EXPECT_EQ(json(s)["linhas"].toArray(), QJsonArray{});
}

// Each TEST_P of CliNosDoisAcessos runs twice, once per access mode.
INSTANTIATE_TEST_SUITE_P(Acessos, CliNosDoisAcessos, ::testing::Values("DLL", "INTEGRADOR"));

// In these cases exit 0 is success, 1 a refusal by the device, 2 a usage error, 3 a driver or
// access failure (or a busy device), 4 a file that cannot be read or used.
TEST_F(QuiloraCliEmulado, CodigosDeSaida) {
    ini("DLL");
    // Files for refusals: plain text, a document type declaration with an external entity, an
    // entity never declared, and a file that is no library.
    escreveArquivo(dados + "/texto.xml", "isto não é XML");
    escreveArquivo(dados + "/doctype.xml",
                   "<!DOCTYPE CFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><CFe>&x;</CFe>");
    escreveArquivo(dados + "/entidade.xml", "<CFe><infCFe>&x;</infCFe></CFe>");
    escreveArquivo(dados + "/nao-biblioteca.so", "não sou uma biblioteca");
    // Reused by the two AssociarAssinatura cases.
    const QString cnpjs[] = {"--cnpj-sh", "12345678000195", "--cnpj", "11222333000181"};
    const struct {
        QStringList args;
        int codigo;
        const char *erro; // part of standard error
    } casos[] = {
        {{"ConsultarSAT"}, 0, ""},
        // Before activation the device refuses.
        {{"--codigo", "codigo123", "BloquearSAT"}, 1, ""},
        {{"Xyz"}, 2, "operação desconhecida: Xyz"},
        {{"ConsultarSAT", "--cnpj", "1"}, 2, "opção desconhecida para ConsultarSAT: --cnpj"},
        {{"--codigo", "codigo123", "EnviarDadosVenda"}, 2, "falta a opção --arquivo"},
        {{"--sessao", "12a", "ConsultarSAT"}, 2, "--sessao: \"12a\" não é um número de sessão"},
        {{"--sessao", "1234567", "ConsultarSAT"}, 2, "--sessao"},
        {{"--codigo", "codigo123", "ConsultarNumeroSessao", "--numero", "12 "},
         2,
         "Sessão a Consultar: \"12 \" não é um número inteiro válido."},
        {{"BloquearSAT"}, 2, "informe o código de ativação"},
        {{"--codigo", " ", "BloquearSAT"}, 2, "informe o código de ativação"},
        {{"--codigo", "codigo123", "AtivarSAT", "--cnpj", "11.222.333/0001-8A", "--uf", "SP"},
         2,
         "--cnpj: \"11.222.333/0001-8A\" não é um CNPJ"},
        {{"--codigo", "codigo123", "AtivarSAT", "--cnpj", "11222333000181", "--uf", "XX"}, 2, "não é uma UF"},
        {{"--codigo", "codigo123", "AssociarAssinatura", cnpjs[0], cnpjs[1], cnpjs[2], cnpjs[3]},
         2,
         "use --assinatura ou --assinatura-arquivo"},
        {{"--codigo", "codigo123", "CancelarUltimaVenda", "--arquivo", "a.xml", "--do-cfe", "b.xml"},
         2,
         "use --arquivo ou --do-cfe"},
        {{"--codigo", "codigo123", "TrocarCodigoDeAtivacao"}, 2, "informe o novo código"},
        {{"--acesso", "usb", "ConsultarSAT"}, 2, "--acesso: \"usb\" não é dll nem integrador"},
        {{"--biblioteca", "nada.so", "ConsultarSAT"}, 3, "não foi encontrada"},
        {{"--biblioteca", "nao-biblioteca.so", "ConsultarSAT"}, 3, "não pôde ser carregada"},
        // The test driver lacks this entry.
        {{"--biblioteca", QV_DRIVER_TESTE, "--codigo", "codigo123", "AtualizarSoftwareSAT"},
         3,
         "não exporta a função \"AtualizarSoftwareSAT\""},
        {{"--acesso", "integrador", "--pasta-integrador", "nada", "ConsultarSAT"},
         3,
         "Diretórios do Integrador não estão presentes."},
        {{"--codigo", "codigo123", "EnviarDadosVenda", "--arquivo", "nada.xml"}, 4, "não foi encontrado"},
        {{"--codigo", "codigo123", "EnviarDadosVenda", "--arquivo", "texto.xml"}, 4, "não é um XML válido"},
        {{"--codigo", "codigo123", "EnviarDadosVenda", "--arquivo", "doctype.xml"}, 4, "DOCTYPE"},
        {{"--codigo", "codigo123", "TesteFimAFim", "--arquivo", "entidade.xml"}, 4, "não é um XML válido"},
        {{"--codigo", "codigo123", "CancelarUltimaVenda", "--do-cfe", "texto.xml"}, 4, "não é um XML válido"},
        {{"--codigo", "codigo123", "CancelarUltimaVenda", "--arquivo", Venda},
         4,
         "não traz a chave da venda"},
        {{"--codigo", "codigo123", "ConfigurarInterfaceDeRede", "--arquivo", "doctype.xml"}, 4, "DOCTYPE"},
        {{"--codigo", "codigo123", "AssociarAssinatura", cnpjs[0], cnpjs[1], cnpjs[2], cnpjs[3],
          "--assinatura-arquivo", "nada.txt"},
         4,
         "não foi encontrado"},
    };
    // Each case is a separate run against the same unactivated device.
    for (const auto &c : casos) {
        const Saida s = roda(c.args);
        EXPECT_EQ(s.codigo, c.codigo) << c.args.join(' ').toStdString() << "\n" << s;
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(c.erro))) << s;
        // A usage error gives the usage line; nothing that failed before the call prints on standard output.
        EXPECT_EQ(s.err.contains("\nUso: quilora-cli [opções globais] "), c.codigo == 2) << s;
        // Usage and file errors, and a driver library that cannot load, fail before any call, so
        // nothing may reach standard output.
        if (c.codigo == 2 || c.codigo == 4 || s.err.contains("A biblioteca do driver \"")) {
            EXPECT_EQ(s.out, "") << s;
        }
    }
    // Neither the .ini nor the option names the access mode.
    QFile::remove(programa + "/QuiloraVoda.ini");
    Saida s = roda({"ConsultarSAT"});
    EXPECT_EQ(s.codigo, 2);
    EXPECT_TRUE(s.err.contains("use --acesso dll|integrador") && s.err.contains("QuiloraVoda.ini")) << s;
    EXPECT_EQ(roda({"--acesso", "DLL", "ConsultarSAT"}).codigo, 0);
    // A busy device.
    escreveArquivo(dispositivo + "/mfe-emulador.ini", "[emulador]\nforcar_codigo=ConsultarSAT:08098\n");
    s = roda({"--acesso", "dll", "ConsultarSAT"});
    EXPECT_EQ(s.codigo, 3) << s;
    EXPECT_TRUE(s.err.contains("O equipamento está ocupado (código 08098).")) << s;
    EXPECT_TRUE(s.out.contains("|08098|")) << s;
}

TEST_F(QuiloraCliEmulado, GravacaoQueFalha) {
    ini("DLL");
    ativaEAssocia();
    // The returned CF-e cannot be kept: a file stands where the Retornos folder goes. The reply is shown.
    escreveArquivo(dados + "/Retornos", "");
    Saida s = comCodigo({"TesteFimAFim"});
    EXPECT_EQ(s.codigo, 4) << s;
    EXPECT_TRUE(s.out.contains("|09000|")) << s;
    EXPECT_TRUE(s.err.contains("Não foi possível gravar o arquivo")) << s;
    // A --saida naming an existing folder is also exit 4.
    s = comCodigo({"ExtrairLogs", "--saida", dados});
    EXPECT_EQ(s.codigo, 4) << s;
    EXPECT_TRUE(s.err.contains("existe uma pasta com esse nome")) << s;
}

#ifdef Q_OS_UNIX
// Unix only, as Ctrl-C is sent as SIGINT with kill.
TEST_F(QuiloraCliEmulado, CtrlCDuranteAEspera) {
    ini("INTEGRADOR");
    // Input and Output exist but no emulator runs, so the request is written and never answered.
    QDir().mkpath(raiz + "/Input");
    QDir().mkpath(raiz + "/Output");
    // Nobody answers: the request waits until Ctrl-C.
    std::unique_ptr<QProcess> p(inicia({"--json", "--sessao", "77", "ConsultarSAT"}));
    // Polls every 10 ms, up to 10 s, until the request file shows in Input; only then is SIGINT
    // sent, so it lands during the wait, not at start-up.
    const QDeadlineTimer prazo(10000);
    while (QDir(raiz + "/Input").isEmpty() && !prazo.hasExpired())
        QThread::msleep(10);
    ASSERT_FALSE(QDir(raiz + "/Input").isEmpty());
    ::kill(static_cast<pid_t>(p->processId()), SIGINT);
    // Exit 3 with desfecho "cancelado"; the reply is the busy code 08098 for session 000077, as
    // nothing answered.
    const Saida s = termina(*p);
    EXPECT_EQ(s.codigo, 3) << s;
    const QJsonObject j = json(s);
    EXPECT_EQ(j["desfecho"], "cancelado");
    EXPECT_EQ(j["resposta"], "000077|08098|SAT em processamento. Tente novamente.||");
    EXPECT_TRUE(s.err.contains("Espera cancelada")) << s;
    // Nothing is left behind but the call in the history, without reply: no request for the Integrador to
    // take later.
    EXPECT_TRUE(QDir(raiz + "/Input").isEmpty());
    // The data folder holds only the history database.
    EXPECT_EQ(QDir(dados).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"historico.sqlite"});
    ConexaoDeTeste h(dados + "/historico.sqlite");
    // The session is stored as 77, without the padding of the reply.
    EXPECT_EQ(h.valor("SELECT operacao || ' ' || sessao || ' ' || desfecho || ' ' || origem FROM chamadas"),
              "ConsultarSAT 77 cancelado quilora-cli");
}
#endif

TEST_F(QuiloraCliEmulado, ChamadasNoHistorico) {
    ini("DLL");
    ativaEAssocia();
    ASSERT_EQ(comCodigo({"EnviarDadosVenda", "--arquivo", Venda}).codigo, 0);
    ASSERT_EQ(roda({"--codigo", "errado12", "ConsultarStatusOperacional"}).codigo, 1);
    // Every call a row, as the window records its own, the kept file with the sale; no code anywhere.
    ConexaoDeTeste h(dados + "/historico.sqlite");
    // ORDER BY id gives call order: ativaEAssocia's two calls, the sale, then the wrong-code query
    // answered with 10001.
    EXPECT_EQ(
        h.valor("SELECT group_concat(operacao || ' ' || acesso || ' ' || origem || ' ' || desfecho || ' ' "
                "|| codigo, ', ') FROM (SELECT * FROM chamadas ORDER BY id)"),
        "AtivarSAT DLL quilora-cli resposta 04000, AssociarAssinatura DLL quilora-cli resposta 13000, "
        "EnviarDadosVenda DLL quilora-cli resposta 06000, "
        "ConsultarStatusOperacional DLL quilora-cli resposta 10001");
    EXPECT_EQ(
        h.valor("SELECT documento || ' ' || arquivos FROM chamadas WHERE operacao = 'EnviarDadosVenda'"),
        "venda.xml " + QDir::toNativeSeparators(dados + "/Retornos/Resp_venda.xml"));
    // All four calls were given a code, and each is stored as eight asterisks.
    EXPECT_EQ(h.valor("SELECT count(*) FROM argumentos WHERE nome = 'codigoDeAtivacao' AND CAST(valor AS "
                      "TEXT) = '********'"),
              4);
    semSegredo(Codigo);
    semSegredo("errado12");
}

// Each case compares the whole standard output, line by line, and the exit code.
TEST_F(QuiloraCliEmulado, ValidarEAnalisar) {
    escreveArquivo(dados + "/doctype.xml", "<!DOCTYPE CFe [<!ELEMENT CFe ANY>]><CFe/>");
    const struct {
        QStringList args;
        int codigo;
        QStringList linhas;
    } casos[] = {
        {{"validar", Venda}, 0, {"Submetendo ao XSD do layout 0.07 ...", "Validação do XML do CFe OK."}},
        {{"VALIDAR", "--layout", "0.06", Venda},
         1,
         {"Submetendo ao XSD do layout 0.06 ...", "Atributo 'versaoDadosEnt' de 'infCFe' (linha 3): o valor "
                                                  "'0.07' não é um dos valores permitidos (0.06)."}},
        {{"analisar", "AtivarSAT", "--cnpj", "11.222.333/0001-82", "--uf", "XX"},
         1,
         {"Código de ativação não pode ser nulo", "Código de ativação deve ter entre 8 e 32 caracteres",
          "CNPJ do Contribuinte inválido.", "Uma UF deve ser selecionada."}},
        {{"--codigo", "codigo123", "analisar", "AtivarSAT", "--cnpj", "11.222.333/0001-81", "--uf", "35"},
         0,
         {"Análise OK."}},
        {{"--codigo", "codigo123", "analisar", "enviardadosvenda", "--arquivo", Venda}, 0, {"Análise OK."}},
        {{"--codigo", "codigo123", "analisar", "EnviarDadosVenda", "--arquivo", "nada.xml"},
         1,
         {"Arquivo CFe inválido."}},
        {{"--codigo", "codigo123", "analisar", "ConsultarNumeroSessao", "--numero", "abc"},
         1,
         {"Sessão a Consultar deve ser númerico"}},
        {{"--codigo", "curto", "analisar", "TrocarCodigoDeAtivacao", "--novo", "novo45678"},
         1,
         {"Código de ativação atual deve ter entre 8 e 32 caracteres"}},
    };
    for (const auto &c : casos) {
        const Saida s = roda(c.args);
        EXPECT_EQ(s.codigo, c.codigo) << s;
        // The expected lines joined, plus a final newline.
        EXPECT_EQ(s.out, c.linhas.join('\n') + '\n') << c.args.join(' ').toStdString();
    }
    // A hostile document is refused with the reason; a missing one cannot be read; no analysis on page 0.
    Saida s = roda({"validar", "doctype.xml"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.out.contains("DOCTYPE")) << s;
    EXPECT_EQ(roda({"validar", "nada.xml"}).codigo, 4);
    EXPECT_EQ(roda({"analisar", "ConsultarSAT"}).codigo, 2);
    s = roda({"--json", "validar", Venda});
    // JSON mode reports the result as a boolean 'valido'.
    EXPECT_EQ(json(s)["valido"], true);

    // Each operation documents its options.
    s = roda({"CancelarUltimaVenda", "--help"});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_TRUE(s.out.startsWith("Uso: quilora-cli [opções globais] CancelarUltimaVenda (--arquivo CFECANC | "
                                 "--do-cfe CFE [--layout 0.06|0.07])\n"))
        << s;
    EXPECT_TRUE(s.out.contains("  --do-cfe ARQUIVO")) << s;
}

namespace {
// Every code zbarimg finds in an image, one per line.
QStringList codigosDaImagem(const QString &imagem) {
    // Enables only QR and Code 128 decoding, raw and quiet, one code per line; the list is empty
    // when zbarimg finds nothing or cannot run.
    QProcess p;
    p.start("zbarimg",
            {"--raw", "-q", "--nodbus", "-Sdisable", "-Sqrcode.enable", "-Scode128.enable", imagem});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}
QString textoPdf(const QString &pdf) {
    // "-layout" keeps columns, so "TOTAL R$" and the amount stay on one line; "-" writes the text
    // to standard output.
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

TEST_F(QuiloraCliEmulado, Extrato) {
    ini("DLL");
    ativaEAssocia();
    ASSERT_EQ(comCodigo({"EnviarDadosVenda", "--arquivo", Venda}).codigo, 0);
    ASSERT_EQ(comCodigo({"CancelarUltimaVenda", "--do-cfe", "Retornos/Resp_venda.xml"}).codigo, 0);
    const QString venda = "Retornos/Resp_venda.xml", canc = "Retornos/RespCanc_Resp_venda.xml";
    const auto cupom = Extrato::le(leArquivo(dados + "/" + venda));
    ASSERT_TRUE(cupom);
    // Cases to fail: a reply string that is not XML, a document type declaration, a file named
    // Retornos.pdf where a folder is needed, and a folder named pasta.pdf where a file is written.
    escreveArquivo(dados + "/status.txt", "123456|10000|Resposta com Sucesso|||900004019|DHCP");
    escreveArquivo(dados + "/doctype.xml",
                   "<!DOCTYPE CFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><CFe>&x;</CFe>");
    escreveArquivo(dados + "/Retornos.pdf", "");
    QDir().mkpath(dados + "/pasta.pdf");

    // What a run must give: its exit code, a part of standard error, and what the file it wrote holds.
    const struct {
        QStringList args;
        int codigo;
        const char *erro;
        // Null in failing cases, which continue before it is called.
        std::function<void(const QString &)> confere; // on the output file
    } casos[] = {
        {{"extrato", venda, "--pdf", "v.pdf"},
         0,
         "",
         [&](const QString &f) {
             const QString t = textoPdf(f);
             EXPECT_TRUE(t.contains("CUPOM FISCAL ELETRÔNICO - SAT") && t.contains("Pão francês"))
                 << t.toStdString();
             // The total is formatted as FormatoBR does and escaped, so its dots and commas match
             // literally.
             EXPECT_TRUE(QRegularExpression("TOTAL R\\$\\s+" +
                                            QRegularExpression::escape(FormatoBR::dinheiro(cupom->total)))
                             .match(t)
                             .hasMatch())
                 << t.toStdString();
         }},
        {{"extrato", venda, "--png", "v.png"},
         0,
         "",
         [&](const QString &f) {
             const QStringList c = codigosDaImagem(f);
             // The image must hold the QR content and, as another code, the key.
             EXPECT_TRUE(c.contains(QString::fromUtf8(Extrato::conteudoQR(*cupom))))
                 << c.join('\n').toStdString();
             EXPECT_TRUE(c.contains(cupom->chave)) << c.join('\n').toStdString();
             // The PNG is as wide as the 80 mm paper.
             EXPECT_EQ(QImage(f).width(), Extrato::Grade::larguraPapel(Extrato::Largura::Mm80));
         }},
        {{"extrato", "--largura", "58", venda, "--png", "v58.png"},
         0,
         "",
         [&](const QString &f) {
             EXPECT_EQ(QImage(f).width(), Extrato::Grade::larguraPapel(Extrato::Largura::Mm58));
             EXPECT_TRUE(codigosDaImagem(f).contains(QString::fromUtf8(Extrato::conteudoQR(*cupom))));
         }},
        {{"extrato", venda, "--resumido", "--pdf", "r.pdf"},
         0,
         "",
         [&](const QString &f) {
             // The summary keeps the total but drops the item lines.
             const QString t = textoPdf(f);
             EXPECT_TRUE(t.contains("TOTAL R$") && !t.contains("Pão francês")) << t.toStdString();
         }},
        {{"extrato", canc, "--cfe", venda, "--pdf", "c.pdf"},
         0,
         "",
         [&](const QString &f) {
             const QString t = textoPdf(f);
             EXPECT_TRUE(t.contains("CANCELAMENTO") &&
                         t.contains("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO"))
                 << t.toStdString();
         }},
        {{"extrato", "nada.xml", "--pdf", "n.pdf"}, 4, "nada.xml", nullptr},
        {{"extrato", canc, "--cfe", "nada.xml", "--pdf", "n.pdf"}, 4, "nada.xml", nullptr},
        {{"extrato", venda, "--pdf", "pasta.pdf"}, 4, "pasta.pdf", nullptr},
        {{"extrato", venda, "--png", "Retornos.pdf/v.png"}, 4, "Retornos.pdf", nullptr},
        {{"extrato", "status.txt", "--pdf", "n.pdf"}, 1, "status.txt", nullptr},
        {{"extrato", "doctype.xml", "--pdf", "n.pdf"}, 1, "DOCTYPE", nullptr},
        {{"extrato", venda}, 2, "use --pdf ou --png", nullptr},
        {{"extrato", venda, "--pdf", "a.pdf", "--png", "a.png"}, 2, "use --pdf ou --png", nullptr},
        {{"extrato", venda, "--largura", "76", "--pdf", "a.pdf"}, 2, "--largura", nullptr},
    };
    for (const auto &c : casos) {
        // No platform chosen: the runner draws offscreen by itself.
        const Saida s = roda(c.args, {{"QT_QPA_PLATFORM", ""}});
        EXPECT_EQ(s.codigo, c.codigo) << c.args.join(' ').toStdString() << "\n" << s;
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(c.erro))) << s;
        // The output path is the argument after the first exact "--pdf" or "--png"; for "extrato
        // venda", with neither, indexOf gives -1, so index 0 yields "extrato", a name no file has.
        const QString saida = c.args.at(c.args.indexOf(QRegularExpression("--p(df|ng)")) + 1);
        if (c.codigo != 0) {
            // A failing run must leave no file at the output path.
            EXPECT_FALSE(QFileInfo(dados + "/" + saida).isFile()) << s;
            continue;
        }
        // The path is printed as given, relative.
        EXPECT_EQ(s.out, "Extrato gravado: " + saida + "\n");
#ifndef Q_OS_WIN // read back by the build machine's pdftotext and zbarimg, which Windows programs cannot run
        c.confere(dados + "/" + saida);
#endif
    }
    const Saida s = roda({"extrato", "--help"});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_TRUE(
        s.out.startsWith("Uso: quilora-cli [opções globais] extrato ARQUIVO [--cfe CF-E] (--pdf SAÍDA | "
                         "--png SAÍDA) [--largura 80|58] [--resumido]\n"))
        << s;
    // The global help lists extrato among the operations.
    EXPECT_TRUE(roda({"--help"}).out.contains("  extrato ")) << s;
}
