// The window's file and browser helpers, shared by the pages that send documents: reading a chosen file,
// opening a file in the browser, keeping a returned file, and the path edits with their "..." button.
#pragma once

#include <QByteArray>
#include <QString>
#include <QValidator>

class QFileDialog;
class QLineEdit;
class QWidget;

// The file's text, each line followed by LF CR (LeArquivo). A file that does not exist or cannot be read is
// reported in a message box and gives an empty text.
QByteArray LeArquivo(QWidget *pai, const QString &FileName);

// Hands a file path or an address to the desktop's default handler (OpenURL). A path becomes a file URL.
void OpenURL(const QString &URL);
// The file in the browser when it exists.
void abreSeExiste(const QString &arquivo);

// Writes a file the console keeps (atomically). When it cannot be written, the error box names the file
// and the reason, and false is returned.
bool gravaOuAvisa(QWidget *pai, const QString &caminho, const QByteArray &dados);

// Runs the shared dialog with the XML filter. When the user confirms, the edit is emptied and then set to
// the chosen path, so its change handler runs even when the same path is chosen again.
void escolheXml(QFileDialog *dialogo, QLineEdit *edit);

// At most 'maximo' typed characters; a longer text set by the program (a path from the dialog) stays, and
// can still be shortened.
class LimiteDigitado : public QValidator {
public:
    LimiteDigitado(QLineEdit *edit, int maximo);
    State validate(QString &texto, int &pos) const override;

private:
    int maximo_;
    qsizetype atual_ = 0; // length of the edit's text before the change being validated
};
