// The Debian packages as a user gets them: what they hold, what lintian, desktop-file-validate and
// appstreamcli say of them, and the console installed from them into a temporary root whose program folder
// the user cannot write, run against the emulated device of the emulator package.
#include "access/PerfilIni.h"
#include "access/Plataforma.h"
#include "e2e/ConsoleEmulado.h"
#include "instalado/Instalado.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace {

QString arquitetura() {
    QString a;
    executa(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, &a);
    return a.trimmed();
}

// The package file as "cmake --build build --target package" names it.
QString deb(const QString &pacote) {
    static const QString arq = arquitetura();
    return QStringLiteral(QV_PACOTES "/%1_" QV_VERSAO "_%2.deb").arg(pacote, arq);
}

// The package's files as dpkg-deb -c lists them: "/opt/quiloravoda/QuiloraVoda", a folder with its
// trailing "/", a link as "/usr/bin/quiloravoda -> /opt/quiloravoda/QuiloraVoda".
QStringList arquivos(const QString &pacote) {
    QString saida;
    EXPECT_EQ(executa(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb(pacote)}, &saida), 0)
        << saida.toStdString();
    QStringList r;
    static const QRegularExpression linha(
        QStringLiteral("^\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\.(/.*)$"));
    for (const QString &l : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = linha.match(l);
        if (m.hasMatch())
            r << m.captured(1);
    }
    return r;
}

QString campo(const QString &pacote, const QString &nome) {
    QString saida;
    executa(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb(pacote), nome}, &saida);
    return saida.trimmed();
}

// Both packages unpacked into a temporary root, as dpkg lays them out.
class RaizInstalada {
public:
    RaizInstalada() {
        for (const char *p : {"quiloravoda", "quiloravoda-emulador"}) {
            QString saida;
            const int r = executa(QStringLiteral("dpkg-deb"),
                                  {QStringLiteral("-x"), deb(QLatin1String(p)), raiz_.path()}, &saida);
            if (r != 0)
                throw std::runtime_error("dpkg-deb -x " + deb(QLatin1String(p)).toStdString() + ": " +
                                         saida.toStdString());
        }
    }
    QString caminho(const QString &relativo) const { return raiz_.filePath(relativo); }
    // The program folder, with its trailing separator.
    QString programa() const { return caminho(QStringLiteral("opt/quiloravoda/")); }

private:
    QTemporaryDir raiz_;
};

const QStringList Tamanhos = {"16", "24", "32", "48", "64", "128", "256"};

} // namespace

TEST(Pacotes, ArquivosECampos) {
    const QStringList console = arquivos("quiloravoda");
    QStringList esperados = {"/opt/quiloravoda/QuiloraVoda",
                             "/opt/quiloravoda/HELP/EnviarDadosVenda.HLP",
                             "/opt/quiloravoda/Schemas/CFeRecebido_7.xsd",
                             "/opt/quiloravoda/exemplos/venda.xml",
                             "/usr/bin/quiloravoda -> /opt/quiloravoda/QuiloraVoda",
                             "/usr/share/applications/quiloravoda.desktop",
                             "/usr/share/metainfo/br.com.orvalen.quiloravoda.metainfo.xml",
                             "/usr/share/icons/hicolor/scalable/apps/quiloravoda.svg",
                             "/usr/share/man/man1/quiloravoda.1.gz",
                             "/usr/share/man/man1/quilora-cli.1.gz",
                             "/usr/share/doc/quiloravoda/copyright",
                             "/usr/share/doc/quiloravoda/changelog.gz"};
    for (const QString &t : Tamanhos)
        esperados << "/usr/share/icons/hicolor/" + t + "x" + t + "/apps/quiloravoda.png";
    for (const QString &e : esperados)
        EXPECT_TRUE(console.contains(e)) << e.toStdString();
    EXPECT_EQ(console.filter(QRegularExpression("^/opt/quiloravoda/HELP/.+\\.HLP$")).size(), 16);
    EXPECT_EQ(console.filter(QRegularExpression("^/opt/quiloravoda/Schemas/.+\\.xsd$")).size(), 4);
    // The runner comes with its link once it is part of the build.
    EXPECT_EQ(console.contains("/opt/quiloravoda/quilora-cli"),
              console.contains("/usr/bin/quilora-cli -> /opt/quiloravoda/quilora-cli"));
    // A shop computer never loads an emulated device by accident: the driver is only in its own package.
    EXPECT_TRUE(console.filter(QRegularExpression("libmfe|integrador-emulador")).isEmpty())
        << console.join('\n').toStdString();

    const QStringList emulador = arquivos("quiloravoda-emulador");
    for (const char *e :
         {"/opt/quiloravoda/libmfe.so -> libmfe.so.1", "/opt/quiloravoda/libmfe.so.1 -> libmfe.so.1.4.2",
          "/opt/quiloravoda/libmfe.so.1.4.2", "/opt/quiloravoda/integrador-emulador",
          "/usr/share/doc/quiloravoda-emulador/README.md", "/usr/share/doc/quiloravoda-emulador/copyright",
          "/usr/share/doc/quiloravoda-emulador/changelog.gz"})
        EXPECT_TRUE(emulador.contains(QLatin1String(e))) << e;
    EXPECT_FALSE(emulador.contains("/opt/quiloravoda/QuiloraVoda"));

    // Dependencies come from the binaries (shlibdeps): Qt's widgets for the console, libcrypto for the
    // emulator; no build folder or /usr/local leaks into either package.
    EXPECT_EQ(campo("quiloravoda", "Package"), "quiloravoda");
    EXPECT_EQ(campo("quiloravoda", "Version"), QV_VERSAO);
    EXPECT_TRUE(campo("quiloravoda", "Depends").contains("libqt6widgets6"))
        << campo("quiloravoda", "Depends").toStdString();
    EXPECT_TRUE(campo("quiloravoda", "Depends").contains("libxml2"));
    EXPECT_TRUE(campo("quiloravoda-emulador", "Depends").contains("libssl3"))
        << campo("quiloravoda-emulador", "Depends").toStdString();
    EXPECT_FALSE(campo("quiloravoda-emulador", "Depends").contains("libqt6"));
    for (const QString &a : console + emulador)
        EXPECT_TRUE(a.startsWith("/opt/quiloravoda/") || a.startsWith("/usr/") || a == "/" || a == "/opt/")
            << a.toStdString();
}

TEST(Pacotes, LintianSemErros) {
    QString saida;
    const int r =
        executa(QStringLiteral("lintian"),
                {QStringLiteral("--no-tag-display-limit"), deb("quiloravoda"), deb("quiloravoda-emulador")},
                &saida, 600000);
    // What lintian says stays in the test's output: warnings are allowed, errors are not.
    std::cout << saida.toStdString();
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(saida.split('\n').filter(QRegularExpression("^E: ")).isEmpty());
}

TEST(Pacotes, EntradaDeMenuEMetadados) {
    RaizInstalada raiz;
    QString saida;
    const QString desktop = raiz.caminho("usr/share/applications/quiloravoda.desktop");
    EXPECT_EQ(executa(QStringLiteral("desktop-file-validate"), {desktop}, &saida), 0) << saida.toStdString();
    EXPECT_TRUE(saida.trimmed().isEmpty()) << saida.toStdString();
    EXPECT_EQ(executa(QStringLiteral("appstreamcli"),
                      {QStringLiteral("validate"), QStringLiteral("--no-net"),
                       raiz.caminho("usr/share/metainfo/br.com.orvalen.quiloravoda.metainfo.xml")},
                      &saida),
              0)
        << saida.toStdString();
    // The entry starts the command the package links and shows the icon it installs.
    const QString entrada = QString::fromUtf8(leArquivo(desktop));
    EXPECT_TRUE(entrada.contains("\nExec=quiloravoda\n") && entrada.contains("\nIcon=quiloravoda\n"));
    EXPECT_TRUE(entrada.contains("\nCategories=Office;Finance;\n"));
    EXPECT_EQ(QFileInfo(raiz.caminho("usr/bin/quiloravoda")).symLinkTarget(), "/opt/quiloravoda/QuiloraVoda");
    EXPECT_TRUE(QFileInfo(raiz.programa() + "QuiloraVoda").isExecutable());
}

// The console as installed from the packages: the program folder read-only, the user's home a temporary
// folder, the emulated device wherever the emulator puts it when none is named.
class PacoteInstalado : public ConsoleEmulado {
protected:
    void SetUp() override {} // the driver is the package's
    ~PacoteInstalado() override {
        Plataforma::defineExecutavel(executavelAnterior_);
        Plataforma::definePastaUsuario(usuarioAnterior_);
    }
    // The user's data folder as the console finds it under the temporary home.
    QString dados(const QString &relativo = {}) const {
        return casa.filePath(".local/share/QuiloraVoda/" + relativo);
    }

    RaizInstalada instalada;
    const QString programa = instalada.programa();
    const QStringList original = conteudo(programa);
    QTemporaryDir casa;
    VariavelAmbiente home{"HOME", casa.path().toUtf8()};
    VariavelAmbiente xdg{"XDG_DATA_HOME", ""};
    VariavelAmbiente semDispositivo{"MFE_EMULADOR_DIR", ""};
    SomenteLeitura protegida{programa};

private:
    QString executavelAnterior_ = Plataforma::defineExecutavel(programa + "QuiloraVoda");
    QString usuarioAnterior_ = Plataforma::definePastaUsuario({});
};

TEST_F(PacoteInstalado, ConsoleVendeComOEmuladorEGuardaNaPastaDoUsuario) {
    // First start: no .ini anywhere; the user chooses DLL, which binds the emulated driver of the package.
    TFQuilora &j = abre();
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(achar<QLabel>(&j, "LblPastaDados")->text(),
              "Arquivos em: " + QDir::toNativeSeparators(dados()));
    dlg.caixas.clear();
    clica(&j, "RadioAcesso_0");
    ASSERT_TRUE(dlg.caixas.isEmpty()) << dlg.textos().join('\n').toStdString();
    EXPECT_TRUE(j.windowTitle().endsWith("Acesso pela DLL: libmfe.so  --  Versão: 1.4.2"));
    EXPECT_TRUE(j.pagina(8)->ajudaCarregada); // the package's help files

    ativa(j);
    ASSERT_EQ(codigoDaResposta(j), "04000") << j.estado.RetornoMFE.toStdString();
    associa(j);
    abreComando(j, "BtnEnviarDadosVenda", 8);
    achar<QLineEdit>(&j, "EdtCodAtiv_8")->setText("codigo123");
    achar<QLineEdit>(&j, "EdtCFe")->setText(programa + "exemplos/venda.xml");
    clica(&j, "BtnMostra_8");
    clica(&j, "BtnExecuta_8");
    ASSERT_EQ(codigoDaResposta(j), "06000") << j.estado.RetornoMFE.toStdString();
    EXPECT_EQ(dlg.textos().value(dlg.caixas.size() - 1), "CFe de retorno salvo na pasta " +
                                                             QDir::toNativeSeparators(dados("Retornos")) +
                                                             " com nome: Resp_venda.xml");
    EXPECT_TRUE(leArquivo(dados("Retornos/Resp_venda.xml")).contains("<vCFe>71.78</vCFe>"));
    EXPECT_EQ(PerfilIni::le(dados("QuiloraVoda.ini"), "DEFAULT", "ACESSO"), "DLL");
    EXPECT_TRUE(QFileInfo::exists(dados("mfe-emulador/mfe-emulador.estado")));

    // The Integrador emulator of the package answers for the same device: it is activated already.
    const QString raizIntegrador = casa.filePath("Integrador");
    ASSERT_TRUE(PerfilIni::grava(dados("QuiloraVoda.ini"), "INTEGRADOR", "PASTA", raizIntegrador));
    QProcess integrador;
    integrador.start(programa + "integrador-emulador", {"--pasta", raizIntegrador});
    while (!integrador.readAllStandardOutput().contains("pronto") && integrador.waitForReadyRead(10000)) {
    }
    clica(&j, "RadioAcesso_1");
    abreComando(j, "BtnConsultarStatus", 5);
    achar<QLineEdit>(&j, "EdtCodAtiv_5")->setText("codigo123");
    clica(&j, "BtnMostra_5");
    clica(&j, "BtnExecuta_5");
    EXPECT_EQ(codigoDaResposta(j), "10000") << j.estado.RetornoMFE.toStdString();
    integrador.terminate();
    EXPECT_TRUE(integrador.waitForFinished(10000));
    EXPECT_EQ(integrador.exitCode(), 0);

    EXPECT_EQ(conteudo(programa), original);
}

TEST_F(PacoteInstalado, ExecutavelInstaladoAbre) {
    // The installed program itself, started as a user starts it: it comes up and makes the user's folder.
    QProcess console;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    console.setProcessEnvironment(ambiente);
    console.start(programa + "QuiloraVoda");
    ASSERT_TRUE(console.waitForStarted(10000));
    QDeadlineTimer limite(30000);
    while (!QFileInfo(dados()).isDir() && !limite.hasExpired() && !console.waitForFinished(50)) {
    }
    EXPECT_TRUE(QFileInfo(dados()).isDir());
    EXPECT_EQ(console.state(), QProcess::Running) << console.readAll().toStdString();
    console.kill();
    console.waitForFinished(10000);
    EXPECT_EQ(conteudo(programa), original);
}

TEST_F(PacoteInstalado, LinhaDeComandoVendeComOEmulador) {
    const QString cli = programa + "quilora-cli";
    if (!QFileInfo::exists(cli))
        GTEST_SKIP() << "o pacote ainda não traz o quilora-cli";
    const QString exemplos = programa + "exemplos/";
    const QList<QStringList> chamadas = {
        {"AtivarSAT", "--cnpj", "11222333000181", "--uf", "SP"},
        {"AssociarAssinatura", "--cnpj-sh", "12345678000195", "--cnpj", "11222333000181",
         "--assinatura-arquivo", exemplos + "assinatura.txt"},
        {"EnviarDadosVenda", "--arquivo", exemplos + "venda.xml"},
    };
    for (const QStringList &c : chamadas) {
        QString saida;
        // Run from the user's home: the runner keeps what the device returns in the current folder.
        EXPECT_EQ(executa(cli, QStringList{"--acesso", "dll", "--codigo", "codigo123"} + c, &saida, 120000,
                          casa.path()),
                  0)
            << c.first().toStdString() << ": " << saida.toStdString();
    }
    EXPECT_TRUE(leArquivo(casa.filePath("Retornos/Resp_venda.xml")).contains("<vCFe>71.78</vCFe>"));
    EXPECT_EQ(conteudo(programa), original);
}
