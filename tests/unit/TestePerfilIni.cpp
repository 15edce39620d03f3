// The .ini read and written as the platform's profile functions do.
#include "access/PerfilIni.h"
#include "comum/Impressao.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using PerfilIni::comValor;
using PerfilIni::valor;

TEST(PerfilIni, NomesSemDiferencaDeCaixa) {
    const struct {
        const char *texto;
        std::optional<QByteArray> acesso;
    } casos[] = {
        {"[DEFAULT]\nACESSO=DLL\n", "DLL"},
        {"[default]\nacesso=INTEGRADOR\n", "INTEGRADOR"},
        {"[Default]\r\n  Acesso =  INTEGRADOR  \r\n", "INTEGRADOR"},
        {"\xEF\xBB\xBF[DEFAULT]\nACESSO=\"DLL\"", "DLL"},
        {"[DEFAULT]\nACESSO=\n", ""},
        {"[DEFAULT]\nACESSO=dll\n", "dll"}, // the value keeps its case: the caller compares it
        {"[OUTRA]\nACESSO=DLL\n[DEFAULT]\nX=1\n", std::nullopt},
        {"ACESSO=DLL\n[DEFAULT]\n", std::nullopt}, // a key before any section belongs to none
        {"[DEFAULT]\n;ACESSO=DLL\n", std::nullopt},
        {"[DEFAULT]\nACESSO=DLL\n[DEFAULT]\nACESSO=INTEGRADOR\n", "DLL"}, // the first section holds
        {"", std::nullopt},
    };
    for (const auto &c : casos)
        EXPECT_EQ(valor(c.texto, "DEFAULT", "ACESSO"), c.acesso) << c.texto;
}

TEST(PerfilIni, GravarMudaSoAChave) {
    const struct {
        const char *antes, *depois;
    } casos[] = {
        // The key's line rewritten in place, whatever the case of its names; the rest kept byte for byte.
        {"; configuração do console\r\n[default]\r\nAcesso = "
         "DLL\r\nOutra=1\r\n\r\n[INTEGRADOR]\r\nPASTA=C:\\I\r\n",
         "; configuração do console\r\n[default]\r\nAcesso = "
         "INTEGRADOR\r\nOutra=1\r\n\r\n[INTEGRADOR]\r\nPASTA=C:\\I\r\n"},
        // A missing key goes after the section's last line; a missing last line end is added.
        {"[DEFAULT]\nX=1\n\n[OUTRA]\nY=2", "[DEFAULT]\nX=1\nACESSO=INTEGRADOR\n\n[OUTRA]\nY=2"},
        {"[OUTRA]\nY=2", "[OUTRA]\nY=2\n\n[DEFAULT]\nACESSO=INTEGRADOR\n"},
        // A file without line ends gets the system's own.
        {"[DEFAULT]", "[DEFAULT]\nACESSO=INTEGRADOR\n"},
        {"", "[DEFAULT]\nACESSO=INTEGRADOR\n"},
    };
    for (const auto &c : casos) {
        QByteArray depois(c.depois);
#ifdef Q_OS_WIN
        if (!QByteArray(c.antes).contains('\n'))
            depois.replace("\n", "\r\n");
#endif
        EXPECT_EQ(comValor(c.antes, "DEFAULT", "ACESSO", "INTEGRADOR"), depois) << c.antes;
    }
}

TEST(PerfilIni, ArquivoNaoGravavelNaoSePerde) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("QuiloraVoda.ini");
    EXPECT_TRUE(PerfilIni::grava(ini, "DEFAULT", "ACESSO", "DLL"));
    EXPECT_EQ(PerfilIni::le(ini, "default", "acesso"), "DLL");
    // A folder in the file's place: an error, and nothing changes.
    const QString pasta = dir.filePath("pasta.ini");
    QDir().mkpath(pasta);
    QString erro;
    EXPECT_FALSE(PerfilIni::grava(pasta, "DEFAULT", "ACESSO", "DLL", &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(PerfilIni::le(pasta, "DEFAULT", "ACESSO"), QString());
}
