/*
 * Reads XML into libxml2 trees while refusing document type declarations and entity references. By
 * default it reads bytes one for one as Latin-1, so text can be given back as the original bytes,
 * and it falls back to UTF-8 when names require it. Documento owns the xmlDoc and remembers which
 * reading won (Modo) and the text of the XML declaration. Its readers convert libxml2's UTF-8 back
 * according to that mode. Serialization writes the saved declaration in front with CRLF line ends.
 * Parsing reports through thread-local pointers that are valid only during the read. inicializa
 * must have run before any parse; deTexto, novo and reindenta call it.
 */
#include "xmlutil/XmlDoc.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace xmlutil {

namespace {

const xmlChar *X(const char *s) {
    return reinterpret_cast<const xmlChar *>(s);
}
const char *C(const xmlChar *s) {
    return reinterpret_cast<const char *>(s);
}

// Recognises the byte-order marks of UTF-8 (EF BB BF) and of UTF-16 in either order (FF FE, FE
// FF). Any of them makes the caller pass no encoding, letting libxml2 detect it.
bool temBom(std::string_view t) {
    return (t.size() >= 3 && static_cast<unsigned char>(t[0]) == 0xEF &&
            static_cast<unsigned char>(t[1]) == 0xBB && static_cast<unsigned char>(t[2]) == 0xBF) ||
           (t.size() >= 2 &&
            ((static_cast<unsigned char>(t[0]) == 0xFF && static_cast<unsigned char>(t[1]) == 0xFE) ||
             (static_cast<unsigned char>(t[0]) == 0xFE && static_cast<unsigned char>(t[1]) == 0xFF)));
}

// Latin-1 text held as UTF-8 by libxml2 back to the bytes it came from. A character above U+00FF can only
// come from a character reference; it is given as UTF-8.
std::string paraBytesOriginais(std::string_view utf8) {
    // Each two-byte sequence is decoded. A code point up to U+00FF becomes its single byte, so C3
    // A9 gives (0x03<<6)|0x29 = 0xE9.
    std::string r;
    r.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            r += static_cast<char>(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            if (cp <= 0xFF)
                r += static_cast<char>(cp);
            else
                r.append(utf8.substr(i, 2));
            i += 2;
        } else {
            // A three- or four-byte lead copies that many bytes. Anything else, such as a stray
            // continuation byte or a two-byte lead at the very end, is copied alone.
            size_t n = (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            r.append(utf8.substr(i, n));
            i += n;
        }
    }
    return r;
}

// The pseudo-attributes of the XML declaration as written; an empty string means absent. version
// falls back to "1.0".
struct Declaracao {
    std::string versao = "1.0";
    std::string codificacao;
    std::string autonomo;
};

// Finds the first occurrence of the name, then the quoted value after the next '='. Blanks and
// tabs may come before the quote, and either quote works. Example: `version="1.0"
// encoding='UTF-8'` with "encoding" gives "UTF-8". An unquoted or missing value gives "".
std::string valorPseudoAtributo(std::string_view decl, std::string_view nome) {
    size_t p = decl.find(nome);
    if (p == std::string_view::npos)
        return {};
    p = decl.find('=', p);
    if (p == std::string_view::npos)
        return {};
    ++p;
    while (p < decl.size() && (decl[p] == ' ' || decl[p] == '\t'))
        ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\''))
        return {};
    char q = decl[p];
    size_t f = decl.find(q, p + 1);
    if (f == std::string_view::npos)
        return {};
    return std::string(decl.substr(p + 1, f - p - 1));
}

// Reads the declaration from the raw bytes. Without one, the defaults are returned, so
// textoDeclaracao still writes `<?xml version="1.0"?>`.
Declaracao leDeclaracao(std::string_view t) {
    Declaracao d;
    // Three bytes are skipped as a UTF-8 byte-order mark whenever the first byte is 0xEF.
    if (t.size() >= 3 && static_cast<unsigned char>(t[0]) == 0xEF)
        t.remove_prefix(3);
    if (t.substr(0, 5) != "<?xml")
        return d;
    size_t f = t.find("?>");
    if (f == std::string_view::npos)
        return d;
    std::string_view decl = t.substr(0, f);
    std::string v = valorPseudoAtributo(decl, "version");
    if (!v.empty())
        d.versao = v;
    d.codificacao = valorPseudoAtributo(decl, "encoding");
    d.autonomo = valorPseudoAtributo(decl, "standalone");
    return d;
}

// Example: {"1.0", "UTF-8", ""} gives `<?xml version="1.0" encoding="UTF-8"?>`; empty fields are
// left out.
std::string textoDeclaracao(const Declaracao &d) {
    std::string r = "<?xml version=\"" + d.versao + "\"";
    if (!d.codificacao.empty())
        r += " encoding=\"" + d.codificacao + "\"";
    if (!d.autonomo.empty())
        r += " standalone=\"" + d.autonomo + "\"";
    return r + "?>";
}

// No document this program reads needs a document type declaration or an entity of its own, and both
// are the way to entity bombs and to reading local files. The parser is stopped at the first one it meets,
// whatever the encoding the bytes were in: the decision is taken on what the parser decoded, before the
// declaration's body is read and before any text leaves the document.
struct Recusa {
    // Only the first refusal of a parse is recorded.
    bool houve = false;
    int codigo = 0;
    std::string motivo;
    int linha = 0;
};
// Points to the Recusa of the parse now running on this thread. SAX callbacks receive only the
// parser context, so analisa sets this just for the duration of its read.
thread_local Recusa *t_recusa = nullptr;

// Records the first refusal along with the line the parser is on, then stops the parser. Later
// calls only stop it again.
void recusa(void *ctx, int codigo, std::string motivo) {
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (t_recusa && !t_recusa->houve) {
        t_recusa->houve = true;
        t_recusa->codigo = codigo;
        t_recusa->motivo = std::move(motivo);
        t_recusa->linha = ctxt->input ? ctxt->input->line : 0;
    }
    xmlStopParser(ctxt);
}

// Installed as the internalSubset handler, so any <!DOCTYPE> is refused as soon as the parser
// reaches it.
void recusaDeclaracaoDeTipo(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *) {
    recusa(ctx, RecusaTipoDeDocumento, "Declarações de tipo de documento (<!DOCTYPE>) não são aceitas.");
}

// Called only for names other than the five predefined entities (those are resolved before).
xmlEntityPtr recusaEntidade(void *ctx, const xmlChar *nome) {
    // A null name is shown as an empty one.
    recusa(ctx, RecusaEntidade,
           std::string("Referências a entidades (&") + (nome ? C(nome) : "") + ";) não são aceitas.");
    return nullptr;
}

long posicaoNoTexto(std::string_view t, int linha, int coluna) {
    long pos = 0;
    int l = 1;
    while (l < linha && static_cast<size_t>(pos) < t.size()) {
        size_t n = t.find('\n', static_cast<size_t>(pos));
        if (n == std::string_view::npos)
            break;
        pos = static_cast<long>(n) + 1;
        ++l;
    }
    return pos + (coluna > 0 ? coluna - 1 : 0);
}

struct PrimeiroErro {
    bool houve = false;
    int codigo = 0;
    std::string motivo;
    int linha = 0, coluna = 0;
};
thread_local PrimeiroErro *t_primeiro = nullptr;

void guardaPrimeiroErro(void *, xmlError *e) {
    // Keeps only the first error of level XML_ERR_ERROR or above; warnings and later errors are
    // ignored. Code 0 becomes ErroSemCodigo.
    if (!t_primeiro || t_primeiro->houve || !e || e->level < XML_ERR_ERROR)
        return;
    t_primeiro->houve = true;
    t_primeiro->codigo = e->code ? e->code : ErroSemCodigo;
    t_primeiro->motivo = e->message ? aparaMensagem(e->message) : "Documento XML inválido.";
    t_primeiro->linha = e->line;
    t_primeiro->coluna = e->int2;
}

// Parses t with a fresh parser context: the DTD and entity handlers are refusals, network access
// is off, and libxml2 prints nothing. It returns the document or null and fills *erro. A refusal
// takes precedence over parse errors, and the first parse error over libxml2's last one; a
// document without a root is the remaining case. Unless utf8Direto is set, ISO-8859-1 is passed as
// the encoding.
xmlDoc *analisa(std::string_view t, ResultadoParse *erro, bool utf8Direto, int opcoesExtra) {
    ResultadoParse r;
    xmlDoc *doc = nullptr;
    // Beyond TamanhoMaximo the parser is not run, and r gets only the code and the reason.
    if (t.size() > TamanhoMaximo) {
        r.codigo = GrandeDemais;
        r.motivo = "Documento grande demais para ser lido.";
    } else {
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (!ctxt)
            throw ErroXml("Memória insuficiente para ler o XML.");
        ctxt->sax->internalSubset = recusaDeclaracaoDeTipo;
        ctxt->sax->getEntity = recusaEntidade;
        ctxt->sax->getParameterEntity = recusaEntidade;
        Recusa recusada;
        t_recusa = &recusada;
        // The first error is the one that tells what is wrong; the parser goes on and ends with others
        // (a tag left open after a mismatch, say).
        PrimeiroErro primeiro;
        t_primeiro = &primeiro;
        ctxt->sax->serror = guardaPrimeiroErro;
        int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | opcoesExtra;
        doc = xmlCtxtReadMemory(ctxt, t.data(), static_cast<int>(t.size()), nullptr,
                                utf8Direto ? nullptr : "ISO-8859-1", opcoes);
        // Both pointers are cleared right after the read, so no later callback on this thread
        // reaches these locals once they are gone.
        t_recusa = nullptr;
        t_primeiro = nullptr;
        // A refused document is discarded even when the parser returned one.
        if (recusada.houve) {
            if (doc)
                xmlFreeDoc(doc);
            doc = nullptr;
            r.codigo = recusada.codigo;
            r.motivo = recusada.motivo;
            r.linha = recusada.linha;
        } else if (!doc || !ctxt->wellFormed) {
            if (doc)
                xmlFreeDoc(doc);
            doc = nullptr;
            const xmlError *e = xmlCtxtGetLastError(ctxt);
            if (primeiro.houve) {
                r.codigo = primeiro.codigo;
                r.motivo = primeiro.motivo;
                r.linha = primeiro.linha;
                r.coluna = primeiro.coluna;
            } else {
                r.codigo = e && e->code ? e->code : ErroSemCodigo;
                r.motivo = e && e->message ? aparaMensagem(e->message) : "Documento XML inválido.";
                r.linha = e ? e->line : 0;
                r.coluna = e ? e->int2 : 0;
            }
            // The offset is counted in bytes of t, from the line and column chosen above.
            r.posicao = posicaoNoTexto(t, r.linha, r.coluna);
        } else if (!xmlDocGetRootElement(doc)) {
            xmlFreeDoc(doc);
            doc = nullptr;
            r.codigo = SemElementoRaiz;
            r.motivo = "Documento XML sem elemento raiz.";
        }
        xmlFreeParserCtxt(ctxt);
    }
    if (erro)
        *erro = r;
    return doc;
}

// True when every character of t decodes as UTF-8 with xmlGetUTF8Char. n offers at most the bytes
// left, up to 4.
bool utf8Valido(std::string_view t) {
    for (size_t i = 0; i < t.size();) {
        int n = static_cast<int>(std::min<size_t>(t.size() - i, 4));
        if (xmlGetUTF8Char(reinterpret_cast<const unsigned char *>(t.data() + i), &n) < 0 || n <= 0)
            return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

// Parses byte for byte (each byte one Latin-1 character) unless 'direto'. Latin-1 keeps any byte of a
// text, but not every name: a valid UTF-8 text whose names are not XML names when read byte for byte (an
// element named in UTF-8 beyond ASCII) is read as UTF-8, and 'direto' says so.
xmlDoc *analisaBytes(std::string_view t, ResultadoParse *erro, bool &direto, int opcoes) {
    ResultadoParse r;
    xmlDoc *doc = analisa(t, &r, direto, opcoes);
    // A failure is retried as UTF-8 only when its code is positive and the bytes are valid UTF-8.
    // If the retry fails too, the first result is the one reported.
    if (!doc && !direto && r.codigo > 0 && utf8Valido(t)) {
        ResultadoParse r8;
        if ((doc = analisa(t, &r8, true, opcoes))) {
            direto = true;
            r = r8;
        }
    }
    if (erro)
        *erro = r;
    return doc;
}

// Serializes the whole document, or just one node, into a string in the given encoding and without
// an XML declaration; callers add their own. XML_SAVE_FORMAT adds the indentation.
std::string salva(xmlDoc *doc, xmlNode *no, const char *codificacao, bool indentado) {
    xmlBufferPtr buf = xmlBufferCreate();
    int opcoes = XML_SAVE_NO_DECL | (indentado ? XML_SAVE_FORMAT : 0);
    xmlSaveCtxtPtr s = xmlSaveToBuffer(buf, codificacao, opcoes);
    if (!s) {
        xmlBufferFree(buf);
        throw ErroXml("Falha ao serializar o XML.");
    }
    if (no)
        xmlSaveTree(s, no);
    else
        xmlSaveDoc(s, doc);
    xmlSaveClose(s);
    std::string r(C(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return r;
}

std::once_flag g_init;

} // namespace

// Runs once per process: initialises libxml2 and sets its global indentation to two spaces. It
// also keeps blank text nodes by default, which serialisation then reproduces.
void inicializa() {
    std::call_once(g_init, [] {
        xmlInitParser();
        xmlTreeIndentString = "  ";
        xmlKeepBlanksDefault(1);
    });
}

Documento::Documento() = default;
Documento::~Documento() {
    if (doc_)
        xmlFreeDoc(doc_);
}
// The moved-from object gives up the tree, so only one destructor frees it.
Documento::Documento(Documento &&o) noexcept
    : doc_(o.doc_), modo_(o.modo_), declaracao_(std::move(o.declaracao_)) {
    o.doc_ = nullptr;
}
Documento &Documento::operator=(Documento &&o) noexcept {
    if (this != &o) {
        if (doc_)
            xmlFreeDoc(doc_);
        doc_ = o.doc_;
        modo_ = o.modo_;
        declaracao_ = std::move(o.declaracao_);
        o.doc_ = nullptr;
    }
    return *this;
}

Documento Documento::deTexto(std::string_view texto, ResultadoParse *erro, Modo modo) {
    inicializa();
    Documento d;
    // Reads UTF-8 directly when asked to or when a byte-order mark is present; otherwise it reads
    // Latin-1, which analisaBytes may switch to UTF-8. modo_ records the reading that succeeded so
    // the readers convert text back. The declaration is kept from the bytes even when parsing
    // fails.
    bool direto = modo == Modo::Utf8 || temBom(texto);
    d.doc_ = analisaBytes(texto, erro, direto, 0);
    d.modo_ = direto ? Modo::Utf8 : Modo::BytesOriginais;
    d.declaracao_ = textoDeclaracao(leDeclaracao(texto));
    return d;
}

// Like deTexto, but a failure throws ErroXml with the line and column appended when a line is
// known.
Documento Documento::deTextoOuErro(std::string_view texto, Modo modo) {
    ResultadoParse r;
    Documento d = deTexto(texto, &r, modo);
    if (!d.valido())
        throw ErroXml(r.linha > 0 ? r.motivo + " (linha " + std::to_string(r.linha) + ", posição " +
                                        std::to_string(r.coluna) + ")"
                                  : r.motivo);
    return d;
}

// Reads the whole file in binary, refusing it before reading when its size exceeds TamanhoMaximo
// or cannot be told (tellg negative). A file that cannot be opened gives ArquivoInacessivel.
Documento Documento::deArquivo(const std::filesystem::path &caminho, ResultadoParse *erro, Modo modo) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) {
        if (erro) {
            *erro = {};
            erro->codigo = ArquivoInacessivel;
            erro->motivo = "Não foi possível abrir o arquivo " + textoDoCaminho(caminho);
        }
        return {};
    }
    f.seekg(0, std::ios::end);
    std::streamoff tam = f.tellg();
    if (tam < 0 || static_cast<size_t>(tam) > TamanhoMaximo) {
        if (erro) {
            *erro = {};
            erro->codigo = GrandeDemais;
            erro->motivo = "Documento grande demais para ser lido.";
        }
        return {};
    }
    f.seekg(0);
    std::string dados(static_cast<size_t>(tam), '\0');
    f.read(dados.data(), tam);
    return deTexto(dados, erro, modo);
}

// Creates a document whose root is named raiz, marked and declared as utf-8.
Documento Documento::novo(const std::string &raiz) {
    inicializa();
    Documento d;
    d.doc_ = xmlNewDoc(X("1.0"));
    d.doc_->encoding = xmlStrdup(X("utf-8"));
    xmlNode *r = xmlNewDocNode(d.doc_, nullptr, X(raiz.c_str()), nullptr);
    xmlDocSetRootElement(d.doc_, r);
    d.declaracao_ = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    return d;
}

xmlNode *Documento::raiz() const {
    return doc_ ? xmlDocGetRootElement(doc_) : nullptr;
}

// Concatenates the node's direct text and CDATA children, skipping other kinds. Any element child
// throws. The cap below counts the UTF-8 size before conversion.
std::string Documento::texto(xmlNode *no) const {
    if (!no)
        return {};
    std::string r;
    for (xmlNode *c = no->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE)
            throw ErroXml("O nó \"" + nomeDe(no) +
                          "\" contém outros elementos e não pode ser lido como texto.");
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) {
            r += C(c->content);
            // Parsing refuses entities, so a text is never larger than its document; the cap keeps it so
            // whatever built the tree.
            if (r.size() > TamanhoMaximo)
                throw ErroXml("O texto do nó \"" + nomeDe(no) + "\" é grande demais para ser lido.");
        }
    }
    return modo_ == Modo::BytesOriginais ? paraBytesOriginais(r) : r;
}

std::string Documento::conteudo(xmlNode *no) const {
    if (!no)
        return {};
    // xmlNodeGetContent joins the text of all descendants, whereas texto refuses child elements.
    xmlChar *t = xmlNodeGetContent(no);
    if (!t)
        return {};
    std::string r(C(t));
    xmlFree(t);
    return modo_ == Modo::BytesOriginais ? paraBytesOriginais(r) : r;
}

std::string Documento::textoPorCaminho(std::initializer_list<std::string_view> nomes) const {
    std::vector<std::string> v;
    for (auto n : nomes)
        v.emplace_back(n);
    return textoPorCaminho(v);
}

// Follows the path from the root, taking at each step the first child element with that name. The
// root must bear the first name or an exception is thrown, while a missing later step returns "".
// An empty path reads the root's text.
std::string Documento::textoPorCaminho(const std::vector<std::string> &nomes) const {
    xmlNode *no = raiz();
    if (nomes.empty())
        return texto(no);
    if (!no || nomeDe(no) != nomes.front())
        throw ErroXml("Nó \"" + nomes.front() + "\" não encontrado.");
    for (size_t i = 1; i < nomes.size() && no; ++i) {
        xmlNode *achado = nullptr;
        for (xmlNode *c = no->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && nomeDe(c) == nomes[i]) {
                achado = c;
                break;
            }
        no = achado;
    }
    if (!no)
        return {};
    // Read as text only texts and CDATA sections side by side: a text beside a comment, say, is not one
    // text. Elements inside are reported by texto().
    bool comCdata = false;
    for (xmlNode *c = no->children; c; c = c->next) {
        comCdata = comCdata || c->type == XML_CDATA_SECTION_NODE;
        // With more than one child, any child that is not text, CDATA or an element (a comment,
        // say) is refused.
        if (no->children->next && c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE &&
            c->type != XML_ELEMENT_NODE)
            throw ErroXml("O nó \"" + nomeDe(no) + "\" contém mais de um nó e não pode ser lido como texto.");
    }
    // Without CDATA, or with child elements (which texto() then refuses), the plain text reading
    // applies.
    if (!comCdata || !filhosElementos(no).empty())
        return texto(no);
    // The blanks that lay a CDATA section out on its own lines are not part of the value.
    std::string r;
    for (xmlNode *c = no->children; c; c = c->next) {
        const std::string t = c->content ? C(c->content) : std::string();
        // Example: "\n  " + CDATA "abc" + "\n" gives "abc". Text that is only blanks beside a
        // CDATA section is dropped, while text that is not blank is kept.
        if (c->type == XML_CDATA_SECTION_NODE || t.find_first_not_of(" \t\r\n") != std::string::npos)
            r += t;
    }
    return modo_ == Modo::BytesOriginais ? paraBytesOriginais(r) : r;
}

xmlNode *Documento::primeiro(std::string_view caminho) const {
    // Only paths of the form "//a/b/c" are accepted. A missing "//", or an empty step as in
    // "//a//b" or a trailing '/', returns null.
    if (!doc_ || caminho.substr(0, 2) != "//")
        return nullptr;
    std::vector<std::string_view> nomes;
    for (std::string_view resto = caminho.substr(2);;) {
        const size_t p = resto.find('/');
        nomes.push_back(resto.substr(0, p));
        if (nomes.back().empty())
            return nullptr;
        if (p == std::string_view::npos)
            break;
        resto.remove_prefix(p + 1);
    }
    // Names are compared without their namespace. The first element in document order whose own name and
    // its ancestors' names end the path is the first match.
    auto casa = [&](xmlNode *n) {
        // Compares from the last name to the first while climbing through n's ancestors, so
        // "//b/c" matches a c whose parent is b.
        for (size_t i = nomes.size(); i-- > 0; n = n->parent)
            if (!n || n->type != XML_ELEMENT_NODE || nomes[i] != C(n->name))
                return false;
        return true;
    };
    // A preorder walk without recursion: it goes into an element's children, otherwise climbs to
    // the nearest ancestor that has a next sibling. It ends when the climb leaves the root.
    for (xmlNode *n = raiz(); n;) {
        if (n->type == XML_ELEMENT_NODE && casa(n))
            return n;
        if (n->children && n->type == XML_ELEMENT_NODE) {
            n = n->children;
            continue;
        }
        while (n && !n->next)
            n = n->parent && n->parent->type == XML_ELEMENT_NODE ? n->parent : nullptr;
        if (n)
            n = n->next;
    }
    return nullptr;
}

// nullopt when the node is null or has no attribute of that name; a value is converted according
// to the mode.
std::optional<std::string> Documento::atributo(xmlNode *no, const char *nome) const {
    if (!no)
        return std::nullopt;
    xmlChar *v = xmlGetProp(no, X(nome));
    if (!v)
        return std::nullopt;
    std::string r(C(v));
    xmlFree(v);
    return modo_ == Modo::BytesOriginais ? paraBytesOriginais(r) : r;
}

// A null parent means the root.
xmlNode *Documento::adicionaGrupo(xmlNode *pai, const std::string &nome) {
    return xmlNewChild(pai ? pai : raiz(), nullptr, X(nome.c_str()), nullptr);
}

xmlNode *Documento::adicionaFilho(xmlNode *pai, const std::string &nome, const std::string &valor) {
    xmlNode *n = xmlNewChild(pai ? pai : raiz(), nullptr, X(nome.c_str()), nullptr);
    // An empty value adds no text node, so the element stays empty.
    if (!valor.empty())
        xmlAddChild(n, xmlNewDocTextLen(doc_, X(valor.c_str()), static_cast<int>(valor.size())));
    return n;
}

void Documento::defineAtributo(xmlNode *no, const std::string &nome, const std::string &valor) {
    // An existing attribute of that name gets the new value.
    xmlSetProp(no, X(nome.c_str()), X(valor.c_str()));
}

// Uses ISO-8859-1 when the document was read byte for byte, so its bytes come back as they were,
// and UTF-8 otherwise. The compact form drops trailing newlines and joins the saved declaration
// directly to the body. The indented form turns each newline into CRLF.
std::string Documento::serializa(bool indentado) const {
    if (!doc_)
        return {};
    const char *cod = modo_ == Modo::BytesOriginais ? "ISO-8859-1" : "UTF-8";
    std::string corpo = salva(doc_, nullptr, cod, indentado);
    if (!indentado) {
        while (!corpo.empty() && corpo.back() == '\n')
            corpo.pop_back();
        return declaracao_ + corpo;
    }
    std::string r = declaracao_ + "\r\n";
    for (char c : corpo) {
        if (c == '\n')
            r += "\r\n";
        else
            r += c;
    }
    return r;
}

// Reparses without blank text nodes so the indentation is rebuilt from scratch, then serializes
// indented with CRLF. The output is checked by parsing it again, and either parse failing throws
// ErroXml.
std::string reindenta(std::string_view xml) {
    inicializa();
    ResultadoParse r;
    bool direto = temBom(xml);
    xmlDoc *doc = analisaBytes(xml, &r, direto, XML_PARSE_NOBLANKS);
    if (!doc)
        throw ErroXml(r.linha > 0 ? r.motivo + " (linha " + std::to_string(r.linha) + ")" : r.motivo);
    // Dono frees the document on every exit, including when salva throws.
    struct Dono {
        xmlDoc *d;
        ~Dono() { xmlFreeDoc(d); }
    } dono{doc};
    (void)dono;
    Declaracao decl = leDeclaracao(xml);
    const char *cod = direto ? "UTF-8" : "ISO-8859-1";
    std::string corpo = salva(doc, nullptr, cod, true);
    std::string saida = textoDeclaracao(decl) + "\r\n";
    for (char c : corpo) {
        if (c == '\n')
            saida += "\r\n";
        else
            saida += c;
    }
    // The result must itself be well-formed.
    ResultadoParse r2;
    xmlDoc *doc2 = analisa(saida, &r2, direto, 0);
    if (!doc2)
        throw ErroXml(r2.motivo);
    xmlFreeDoc(doc2);
    return saida;
}

namespace {
// Escapes &, < and > always, and quotes only for attribute values. Example: a<"b" becomes a&lt;"b"
// as text and a&lt;&quot;b&quot; as a value.
std::string escapa(std::string_view v, bool aspas) {
    std::string r;
    r.reserve(v.size());
    for (char c : v) {
        if (c == '&')
            r += "&amp;";
        else if (c == '<')
            r += "&lt;";
        else if (c == '>')
            r += "&gt;";
        else if (aspas && c == '"')
            r += "&quot;";
        else if (aspas && c == '\'')
            r += "&apos;";
        else
            r += c;
    }
    return r;
}
} // namespace

std::string escapaTexto(std::string_view v) {
    return escapa(v, false);
}

std::string escapaValor(std::string_view v) {
    return escapa(v, true);
}

std::string textoDoCaminho(const std::filesystem::path &caminho) {
    // Gives the path as UTF-8 bytes, whatever the platform's native path encoding.
    const std::u8string u = caminho.u8string();
    return std::string(u.begin(), u.end());
}

std::string aparaMensagem(std::string m) {
    // Trailing newlines, carriage returns and spaces are removed, since libxml2 messages end with
    // a newline.
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r' || m.back() == ' '))
        m.pop_back();
    return m;
}

std::vector<xmlNode *> filhosElementos(xmlNode *no) {
    // The direct element children in document order; a null node gives an empty vector.
    std::vector<xmlNode *> r;
    if (no)
        for (xmlNode *c = no->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                r.push_back(c);
    return r;
}

std::string nomeDe(xmlNode *no) {
    // A null node or a node without a name gives "".
    return no && no->name ? C(no->name) : std::string();
}

} // namespace xmlutil
