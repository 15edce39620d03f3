#include "comum/Apoio.h"
#include "logic/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Arquivos, LinhasTerminadasEmLFCR) {
    QTemporaryDir dir;
    const struct {
        QByteArray conteudo, texto;
    } casos[] = {
        {"a\nb", "a\n\rb\n\r"},
        {"a\r\nb\r\n", "a\n\rb\n\r"},
        {"a\n\nb\n", "a\n\r\n\rb\n\r"},
        // A carriage return alone is part of the line; non-ASCII bytes pass unchanged.
        {"x\ry\r\r\nç\xE7", "x\ry\r\n\rç\xE7\n\r"},
        {"", ""},
    };
    for (const auto &c : casos) {
        escreveArquivo(dir.filePath("f.xml"), c.conteudo);
        QByteArray t = "lixo";
        EXPECT_EQ(Arquivos::leLinhas(dir.filePath("f.xml"), t), Arquivos::Leitura::Lido);
        EXPECT_EQ(t, c.texto) << c.conteudo.toStdString();
    }
    QByteArray t = "lixo";
    EXPECT_EQ(Arquivos::leLinhas(dir.filePath("nada.xml"), t), Arquivos::Leitura::NaoEncontrado);
    EXPECT_TRUE(t.isEmpty());
    // A folder is not a file.
    EXPECT_EQ(Arquivos::leLinhas(dir.path(), t), Arquivos::Leitura::NaoEncontrado);
    EXPECT_EQ(Arquivos::leLinhas(QString(), t), Arquivos::Leitura::NaoEncontrado);
#ifdef Q_OS_LINUX
    // A file that opens but cannot be read (its first page is never mapped).
    EXPECT_EQ(Arquivos::leLinhas(QStringLiteral("/proc/self/mem"), t), Arquivos::Leitura::Falhou);
    EXPECT_TRUE(t.isEmpty());
#endif
}

TEST(Arquivos, GravacaoAtomica) {
    QTemporaryDir dir;
    const QString alvo = dir.filePath("Retornos/sub/Resp_v.xml");
    QString erro;
    // The folders are created; a second write replaces the first.
    ASSERT_TRUE(Arquivos::grava(alvo, "um\r\n", &erro)) << erro.toStdString();
    ASSERT_TRUE(Arquivos::grava(alvo, "dois\r\n", &erro));
    EXPECT_EQ(leArquivo(alvo), "dois\r\n");
    EXPECT_EQ(QDir(dir.filePath("Retornos/sub")).entryList(QDir::Files), QStringList{"Resp_v.xml"});

    // A folder that cannot be created, a name held by a folder: false, the file named, nothing lost.
    escreveArquivo(dir.filePath("Arquivo"), "sou um arquivo");
    const QString semPasta = dir.filePath("Arquivo/Resp_v.xml");
    EXPECT_FALSE(Arquivos::grava(semPasta, "x", &erro));
    EXPECT_TRUE(
        erro.startsWith("Não foi possível gravar o arquivo \"" + QDir::toNativeSeparators(semPasta) + "\": "))
        << erro.toStdString();
    EXPECT_EQ(leArquivo(dir.filePath("Arquivo")), "sou um arquivo");
    QDir().mkpath(dir.filePath("Retornos/Pasta.xml"));
    EXPECT_FALSE(Arquivos::grava(dir.filePath("Retornos/Pasta.xml"), "x", &erro));
    EXPECT_TRUE(erro.contains("Pasta.xml"));
    EXPECT_TRUE(QFileInfo(dir.filePath("Retornos/Pasta.xml")).isDir());
}

TEST(Arquivos, PastaNasMensagens) {
    using S = Arquivos::Saida;
    const struct {
        S saida;
        QString dados, programa, exibida;
    } casos[] = {
        // Kept beside the program, as always: the bare name.
        {S::Retorno, "/opt/qv/", "/opt/qv/", "Retornos"},
        {S::ParaCancelar, "/opt/qv", "/opt/qv/", "Para_Cancelar"},
        {S::CFeCancGerado, "/opt/qv/./", "/opt/qv/", "Temp"},
        // Elsewhere: the whole path, which the user would not guess.
        {S::RetornoCancelamento, "/home/ana/.local/share/QuiloraVoda/", "/opt/qv/",
         QDir::toNativeSeparators("/home/ana/.local/share/QuiloraVoda/Retornos")},
        {S::CFeCancGerado, "/home/ana/.local/share/QuiloraVoda", "/opt/qv/",
         QDir::toNativeSeparators("/home/ana/.local/share/QuiloraVoda/Temp")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Arquivos::pastaExibida(c.saida, c.dados, c.programa), c.exibida) << c.dados.toStdString();
}

TEST(Arquivos, DocumentoXmlDeUmArquivo) {
    QTemporaryDir dir;
    const struct {
        const char *nome;
        QByteArray conteudo; // empty name part: the file is not written
        const char *erro;    // nullptr: read and parsed
    } casos[] = {
        {"bom.xml", "<?xml version=\"1.0\"?>\r\n<CFe><infCFe/></CFe>\r\n", nullptr},
        {"nada.xml", {}, "não foi encontrado"},
        {"texto.xml", "isto não é XML", "não é um XML válido"},
        {"cortado.xml", "<CFe><infCFe>", "não é um XML válido"},
        {"vazio.xml", "", "não é um XML válido"},
        {"doctype.xml", "<!DOCTYPE CFe [<!ELEMENT CFe ANY>]><CFe/>", "DOCTYPE"},
        {"entidade.xml", "<CFe>&xxe;</CFe>", "não é um XML válido"},
    };
    for (const auto &c : casos) {
        const QString caminho = dir.filePath(QString::fromLatin1(c.nome));
        if (QByteArrayView(c.nome) != "nada.xml")
            escreveArquivo(caminho, c.conteudo);
        QByteArray dados = "lixo";
        QString erro;
        const bool valido = Arquivos::leXml(caminho, &dados, &erro).valido();
        EXPECT_EQ(valido, c.erro == nullptr) << c.nome;
        if (c.erro) {
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << c.nome << ": " << erro.toStdString();
            EXPECT_TRUE(erro.contains(QDir::toNativeSeparators(caminho))) << erro.toStdString();
            EXPECT_TRUE(dados.isEmpty());
        } else {
            EXPECT_EQ(dados, c.conteudo);
            EXPECT_EQ(Arquivos::emLinhas(dados), "<?xml version=\"1.0\"?>\n\r<CFe><infCFe/></CFe>\n\r");
        }
    }
}
