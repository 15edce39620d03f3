/*
 * Supports cancelling the last sale: values read from an emitted CF-e file feed a CFeCanc document
 * assembled as one unindented byte string, whose file form ends in CR LF. A saved CFeCanc's key is
 * read back through the same CFeCanc/infCFe path and chCanc attribute the builder writes. The
 * device's reply is decoded into a returned document, with the rest of its fields filled by the
 * sale decoder under CFeCanc headings.
 */
#include "logic/Cancelamento.h"

#include "logic/Arquivos.h"
#include "logic/Texto.h"
#include "logic/Venda.h"
#include "xmlutil/XmlDoc.h"

#include <QDir>

namespace Cancelamento {

namespace {
QByteArray bytes(const std::string &utf8) {
    return Texto::paraBytes(QString::fromStdString(utf8));
}

QByteArray escapado(const QByteArray &v) {
    return QByteArray::fromStdString(xmlutil::escapaValor(std::string_view(v.constData(), size_t(v.size()))));
}

} // namespace

std::optional<ValoresCFe> leCFeEmitido(const QString &caminho, QString &erro) {
    const xmlutil::Documento d = Arquivos::leXml(caminho, nullptr, &erro);
    if (!d.valido())
        return std::nullopt;
    // Each lookup takes the first node matching the path, and every field goes through the same
    // Texto::paraBytes conversion.
    auto texto = [&](const char *c) { return bytes(d.conteudo(d.primeiro(c))); };
    ValoresCFe v;
    v.chave = bytes(d.atributo(d.primeiro("//CFe/infCFe"), "Id").value_or(std::string()));
    v.cnpjSoftwareHouse = texto("//CFe/infCFe/ide/CNPJ");
    v.signAC = texto("//CFe/infCFe/ide/signAC");
    v.numeroCaixa = texto("//CFe/infCFe/ide/numeroCaixa");
    v.cnpjCliente = texto("//CFe/infCFe/dest/CNPJ");
    v.cpfCliente = texto("//CFe/infCFe/dest/CPF");
    // Only the key is required; the ide fields may be empty and are still written, as empty
    // elements.
    if (v.chave.isEmpty()) {
        erro = QStringLiteral("O arquivo %1 não é um CFe emitido: falta a chave de acesso (infCFe/@Id).")
                   .arg(QDir::toNativeSeparators(caminho));
        return std::nullopt;
    }
    return v;
}

QByteArray MontaCFeCanc(const ValoresCFe &v, bool comCliente) {
    QByteArray d;
    d += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    d += "<CFeCanc>";
    // Every value goes through xmlutil::escapaValor before it is placed in an attribute or
    // element.
    d += "<infCFe chCanc=\"" + escapado(v.chave) + "\">";
    d += "<ide><CNPJ>" + escapado(v.cnpjSoftwareHouse) + "</CNPJ><signAC>" + escapado(v.signAC) +
         "</signAC><numeroCaixa>" + escapado(v.numeroCaixa) + "</numeroCaixa></ide>";
    d += "<emit></emit>";
    d += "<dest>";
    // The customer appears only with comCliente; when both CNPJ and CPF are set, both are written,
    // CNPJ first.
    if (comCliente && !v.cnpjCliente.isEmpty())
        d += "<CNPJ>" + escapado(v.cnpjCliente) + "</CNPJ>";
    if (comCliente && !v.cpfCliente.isEmpty())
        d += "<CPF>" + escapado(v.cpfCliente) + "</CPF>";
    d += "</dest>";
    d += "<total></total>";
    d += "<infAdic></infAdic>";
    d += "</infCFe>";
    d += "</CFeCanc>";
    return d;
}

QByteArray arquivoCFeCanc(const QByteArray &documento) {
    // The document itself holds no line breaks; only its file form ends in CR LF.
    return documento + "\r\n";
}

std::optional<QByteArray> chaveDoCFeCanc(const QString &caminho) {
    const xmlutil::Documento d = Arquivos::leXml(caminho);
    // leXml is called without an error string, so the caller learns only that no key was found.
    const auto ch = d.atributo(d.primeiro("//CFeCanc/infCFe"), "chCanc");
    if (!ch)
        return std::nullopt;
    return bytes(*ch);
}

Respostas::DocumentoRetornado decodificaCancelamento(const QByteArray &resposta) {
    Respostas::DocumentoRetornado r;
    const QList<QByteArray> campos = Respostas::listaCampos(resposta, 4);
    r.sucesso = Respostas::temCodigo(campos, "07000");
    // Without the success code, or with fewer than four fields, only sucesso is set and the rest
    // is left as constructed.
    if (!r.sucesso || campos.size() < 4)
        return r;
    r.mensagem = Texto::paraExibicao(campos.at(3));
    Venda::decodificaEmissao(resposta,
                             {QStringLiteral("---- Informações do CFeCanc emitido ------------------"),
                              QStringLiteral("---- XML do CFeCanc emitido em BASE64 ----------------"), 54,
                              QStringLiteral("---- XML do CFeCanc emitido --------------------------"), 56,
                              true},
                             r);
    return r;
}

} // namespace Cancelamento
