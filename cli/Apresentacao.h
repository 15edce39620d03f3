// What the runner prints: the text of the window's two memos, or one JSON object.
#pragma once

#include "cli/Execucao.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace Apresentacao {

// UTF-8 text to a stream, as it is.
void escreve(std::FILE *f, const QString &texto);

// After the call, as the reply memo shows it: in Integrador access the reply file's block, the reply string,
// the decoded lines; then one line for each file written.
QString texto(const Execucao::Relatorio &r, bool integrador);

// {"operacao", "acesso", "sessao", "chamada", "resposta", "codigo", "mensagem", "campos", "linhas",
// "arquivos", "duracao_ms", "desfecho"} and, when something went wrong, "erro". Values that did not come
// (no call, no code) are null.
QByteArray json(const Catalogo::Operacao &op, const Execucao::Ambiente &a, const Execucao::Relatorio &r);

} // namespace Apresentacao
