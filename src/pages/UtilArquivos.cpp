/*
 * File helpers for the document pages. They read a file and report failures in a message box, and
 * they open a path or an address through Dialogos. They also write a file with an error box on
 * failure, run the shared file dialog with an XML filter, and provide a validator that limits only
 * typed length.
 */
#include "pages/UtilArquivos.h"

#include "logic/Arquivos.h"
#include "pages/Dialogos.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QUrl>

QByteArray LeArquivo(QWidget *pai, const QString &FileName) {
    QByteArray texto;
    // A message appears only for the two failures; in every case the text is returned as leLinhas
    // left it.
    switch (Arquivos::leLinhas(FileName, texto)) {
    case Arquivos::Leitura::NaoEncontrado:
        Dialogos::atual().mensagem(pai, QStringLiteral("Arquivo: ") + FileName +
                                            QStringLiteral(" não foi encontrado!"));
        break;
    case Arquivos::Leitura::Falhou:
        Dialogos::atual().mensagem(pai, QStringLiteral("Erro ao tentar acessar o arquivo: ") + FileName);
        break;
    case Arquivos::Leitura::Lido:
        break;
    }
    return texto;
}

void OpenURL(const QString &URL) {
    // StrictMode rejects malformed addresses, which then go the file route; a path naming an
    // existing file is always opened as a file, even when it parses as an address.
    const QUrl endereco(URL, QUrl::StrictMode);
    // An address has a scheme of more than one letter; "C:\x" and plain paths are files.
    if (endereco.isValid() && endereco.scheme().size() > 1 && !QFileInfo::exists(URL))
        Dialogos::atual().abreUrl(endereco);
    else
        Dialogos::atual().abreUrl(QUrl::fromLocalFile(QFileInfo(URL).absoluteFilePath()));
}

void abreSeExiste(const QString &arquivo) {
    if (Arquivos::existe(arquivo))
        OpenURL(arquivo);
}

bool gravaOuAvisa(QWidget *pai, const QString &caminho, const QByteArray &dados) {
    QString erro;
    if (Arquivos::grava(caminho, dados, &erro))
        return true;
    Dialogos::atual().erro(pai, erro);
    return false;
}

void escolheXml(QFileDialog *dialogo, QLineEdit *edit) {
    if (!dialogo)
        return;
    dialogo->setNameFilter(QStringLiteral("Arquivos XML (*.xml)"));
    const QString escolhido = Dialogos::atual().escolheArquivo(dialogo);
    if (!escolhido.isEmpty()) {
        edit->clear();
        edit->setText(escolhido);
    }
    // The filter is cleared afterwards, so the shared dialog does not keep the XML filter for its
    // other uses.
    dialogo->setNameFilters({});
}

LimiteDigitado::LimiteDigitado(QLineEdit *edit, int maximo) : QValidator(edit), maximo_(maximo) {
    // The edit already holds the changed text while it is validated, so the length before is kept here.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &t) { atual_ = t.size(); });
}

QValidator::State LimiteDigitado::validate(QString &texto, int &) const {
    // Example with maximo 32: the previous text has 32 characters and one more is typed, so 33 >
    // 32 and 33 > 32, which gives Invalid. With a 50-character path, deleting one character gives
    // 49, which is not above atual_ (50), so it is accepted; typing one more gives 51, which is
    // refused.
    return texto.size() > maximo_ && texto.size() > atual_ ? Invalid : Acceptable;
}
