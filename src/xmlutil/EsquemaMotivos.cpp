// The reasons in Portuguese. libxml2 reports schema errors in English; the parts of its wording read here
// (the element and attribute named, "Expected is ( ... )", "Missing child element", "This element is not
// expected", the value and type quoted) are pinned by the tests of the reasons, which fail when a libxml2
// release words them otherwise.
#include "xmlutil/EsquemaInterno.h"

namespace xmlutil {

namespace {

// Makes a value fit on one line of a reason. Each control character below 0x20, such as a newline
// or a tab, becomes a space. A value over 80 bytes is cut to at most 77 bytes plus "...", so what
// is shown never passes 80 bytes.
std::string mostraValor(std::string v) {
    for (char &c : v)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    if (v.size() > 80) {
        size_t corte = 77;
        // The cut moves back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so
        // a multibyte character is never split. For example, if byte 77 is the second byte of an
        // "é" that starts at 76, the cut moves to 76.
        while (corte > 0 && (static_cast<unsigned char>(v[corte]) & 0xC0) == 0x80)
            --corte;
        v = v.substr(0, corte) + "...";
    }
    return v;
}

// Returns the text between the first two single quotes found at or after 'de', and sets *fim just
// past the closing quote. With fewer than two quotes it returns empty and leaves *fim as it was,
// which callers that start from fim = 0 rely on.
std::string entreAspas(const std::string &s, size_t de, size_t *fim = nullptr) {
    size_t a = s.find('\'', de);
    if (a == std::string::npos)
        return {};
    size_t b = s.find('\'', a + 1);
    if (b == std::string::npos)
        return {};
    if (fim)
        *fim = b + 1;
    return s.substr(a + 1, b - a - 1);
}

// The names inside "( a, b, c )" of libxml2's "Expected is ..." text.
std::vector<std::string> esperados(const std::string &m) {
    // Example: "Expected is ( {urn}x, y )." gives the pieces " {urn}x" and " y ". After trimming
    // and dropping the namespace they become {"x", "y"}.
    std::vector<std::string> r;
    size_t a = m.find("Expected is");
    if (a == std::string::npos)
        return r;
    a = m.find('(', a);
    // When no '(' follows "Expected is", this search starts at npos and finds nothing, so the
    // check below returns the empty list.
    size_t b = m.find(')', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos)
        return r;
    std::string lista = m.substr(a + 1, b - a - 1);
    size_t p = 0;
    while (p < lista.size()) {
        size_t v = lista.find(',', p);
        std::string n = lista.substr(p, v == std::string::npos ? std::string::npos : v - p);
        while (!n.empty() && n.front() == ' ')
            n.erase(0, 1);
        while (!n.empty() && n.back() == ' ')
            n.pop_back();
        // Names of another namespace come as "{ns}name".
        if (!n.empty() && n.front() == '{' && n.find('}') != std::string::npos)
            n = n.substr(n.find('}') + 1);
        // Entries containing "##" are wildcards, not element names, so they are never offered as
        // what should come.
        if (!n.empty() && n != "##other" && n.find("##") == std::string::npos)
            r.push_back(n);
        // The last entry has no comma after it, so the loop ends here.
        if (v == std::string::npos)
            break;
        p = v + 1;
    }
    return r;
}

// Quotes each name and joins them with ", ", using " ou " before the last. {"a","b","c"} gives
// "'a', 'b' ou 'c'", one name gives "'a'", and none gives "".
std::string lista(const std::vector<std::string> &nomes) {
    std::string r;
    for (size_t i = 0; i < nomes.size(); ++i)
        r += (i == 0 ? "" : i + 1 == nomes.size() ? " ou " : ", ") + ("'" + nomes[i] + "'");
    return r;
}

// True when the local name of the type is one of the numeric built-in types listed. The local name
// is whatever follows the first ':', if there is one, so "xs:int" and "int" both match and
// "xs:string" does not.
bool tipoNumerico(const std::string &t) {
    static const std::set<std::string> numericos = {"decimal",
                                                    "integer",
                                                    "int",
                                                    "long",
                                                    "short",
                                                    "byte",
                                                    "unsignedInt",
                                                    "unsignedLong",
                                                    "unsignedShort",
                                                    "unsignedByte",
                                                    "positiveInteger",
                                                    "negativeInteger",
                                                    "nonNegativeInteger",
                                                    "nonPositiveInteger",
                                                    "float",
                                                    "double"};
    std::string local = t.substr(t.find(':') == std::string::npos ? 0 : t.find(':') + 1);
    return numericos.count(local) > 0;
}

} // namespace

// Turns one raw libxml2 error into a Portuguese sentence that names the element or attribute and
// its line. Any code or wording not matched below falls through to "Linha n: " followed by
// libxml2's own message.
std::string ValidacaoPorElemento::Estado::traduz(const ErroBruto &e) const {
    // An error that carries no node is reported against the original root.
    xmlNode *o = e.no ? e.no : raizOriginal;
    const std::string &m = e.mensagem;
    // libxml2 writes "Element 'x': ..." or "Element 'x', attribute 'a': ...".
    std::string atrib;
    std::string corpo = m;
    // Splits the "Element 'x'" prefix and any attribute name off, so that corpo holds only the
    // text after ": ". For example, "Element 'b', attribute 'c': The value ..." gives atrib "c"
    // and corpo "The value ...". When the prefix does not match, corpo stays the whole message.
    if (m.rfind("Element '", 0) == 0) {
        size_t fim = 0;
        entreAspas(m, 0, &fim);
        if (m.compare(fim, 13, ", attribute '") == 0)
            atrib = entreAspas(m, fim, &fim);
        if (m.compare(fim, 2, ": ") == 0)
            corpo = m.substr(fim + 2);
    }
    const std::string quem = assunto(o, atrib);
    // Reads the current value of the node itself: the attribute's text when an attribute was
    // named, otherwise the element's whole text content. The length cases use it because there
    // str1 carries the length, not the value.
    auto valorDoNo = [&]() {
        if (!atrib.empty()) {
            xmlChar *v = xmlGetProp(o, X(atrib.c_str()));
            std::string r = S(v);
            xmlFree(v);
            return r;
        }
        xmlChar *v = xmlNodeGetContent(o);
        std::string r = S(v);
        xmlFree(v);
        return r;
    };
    const std::string valor = "'" + mostraValor(e.str1) + "'";
    switch (e.codigo) {
    case XML_SCHEMAV_CVC_PATTERN_VALID:
        return quem + ": o valor " + valor + " não atende ao formato exigido (" + e.str2 + ").";
    // Keeps what lies between the first '{' and the last '}' of the message, with its quotes
    // removed, so "{'A', 'B'}" becomes "A, B". Without both braces in that order the set stays
    // empty.
    case XML_SCHEMAV_CVC_ENUMERATION_VALID: {
        std::string conjunto;
        size_t a = m.find('{'), b = m.rfind('}');
        if (a != std::string::npos && b != std::string::npos && b > a)
            for (char ch : m.substr(a + 1, b - a - 1))
                if (ch != '\'')
                    conjunto += ch;
        return quem + ": o valor " + valor + " não é um dos valores permitidos (" + conjunto + ").";
    }
    case XML_SCHEMAV_CVC_LENGTH_VALID:
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID: {
        // str1 is read as the length of the value and str2 as the facet's limit. For example, str1
        // "5" and str2 "3" under MAXLENGTH give "... tem 5 caracteres; o máximo é 3.".
        const std::string tamanho = e.str1 == "1" ? "1 caractere" : e.str1 + " caracteres";
        const std::string limite = e.codigo == XML_SCHEMAV_CVC_LENGTH_VALID      ? "deve ter exatamente "
                                   : e.codigo == XML_SCHEMAV_CVC_MINLENGTH_VALID ? "o mínimo é "
                                                                                 : "o máximo é ";
        return quem + ": o valor '" + mostraValor(valorDoNo()) + "' tem " + tamanho + "; " + limite + e.str2 +
               ".";
    }
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
        return quem + ": o valor " + valor + " é menor que o mínimo permitido (" + e.str2 + ").";
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
        return quem + ": o valor " + valor + " é maior que o máximo permitido (" + e.str2 + ").";
    case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
        return quem + ": o valor " + valor + " deve ser maior que " + e.str2 + ".";
    case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
        return quem + ": o valor " + valor + " deve ser menor que " + e.str2 + ".";
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
        return quem + ": o valor " + valor + " tem mais dígitos que os " + e.str2 + " permitidos.";
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
        return quem + ": o valor " + valor + " tem mais casas decimais que as " + e.str2 + " permitidas.";
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    // The value is the first quoted text of corpo, and the type is the quoted text that follows
    // "type '". Numeric types get a wording about numbers; any other type, or none found, gets the
    // generic one.
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3: {
        size_t fim = 0;
        const std::string v = entreAspas(corpo, 0, &fim);
        size_t t = corpo.find("type '");
        const std::string tipo = t == std::string::npos ? std::string() : entreAspas(corpo, t);
        if (tipoNumerico(tipo))
            return quem + ": o valor '" + mostraValor(v) + "' não é um número válido (" + tipo + ").";
        return quem + ": o valor '" + mostraValor(v) + "' não é válido para o tipo '" + tipo + "'.";
    }
    // The attribute is absent, so the subject is the element alone; str1 is the name of the
    // missing attribute.
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_4:
        return assunto(o, {}) + ": falta o atributo obrigatório '" + e.str1 + "'.";
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2:
        return quem + " não é permitido.";
    case XML_SCHEMAV_CVC_IDC:
        // Only duplicate-key messages are translated. The value is what lies inside the first
        // "[...]" and the constraint is the quoted name after "identity-constraint"; any other
        // identity-constraint message falls to the raw fallback.
        if (corpo.rfind("Duplicate key-sequence", 0) == 0) {
            std::string v;
            size_t a = corpo.find('['), b = corpo.find(']');
            if (a != std::string::npos && b != std::string::npos)
                v = corpo.substr(a + 1, b - a - 1);
            size_t r = corpo.find("identity-constraint");
            const std::string restricao = r == std::string::npos ? std::string() : entreAspas(corpo, r);
            return quem + ": valor " + v + " repetido; deve ser único (" + restricao + ").";
        }
        break;
    case XML_SCHEMAV_ELEMENT_CONTENT:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_3:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_4: {
        // Those of 'nomes' that the declaration of element 'e' requires, in either namespace.
        auto obrigatoriosEntre = [&](xmlNode *e, const std::vector<std::string> &nomes) {
            // Looks the element up in info and keeps those names that its declaration's
            // obrigatorios holds, keyed either with the empty namespace or with the schema's
            // target namespace. An element with no entry or no declaration yields none.
            std::vector<std::string> r;
            const Info *i = e && info.count(e) ? &info.at(e) : nullptr;
            if (i && i->decl)
                for (const auto &n : nomes)
                    if (i->decl->obrigatorios.count(chave(std::string(), n)) ||
                        i->decl->obrigatorios.count(chave(esquema.tns, n)))
                        r.push_back(n);
            return r;
        };
        if (corpo.rfind("Missing child element", 0) == 0) {
            auto nomes = esperados(corpo);
            const std::vector<std::string> obrig = obrigatoriosEntre(o, nomes);
            // One name is given when exactly one of the expected names is required, or when only
            // one is expected. For example, expected {a, b} with only b required gives "falta o
            // elemento 'b'".
            if (obrig.size() == 1 || nomes.size() == 1)
                return quem + ": falta o elemento '" + (obrig.size() == 1 ? obrig[0] : nomes[0]) + "'.";
            return quem + ": falta um dos elementos " + lista(nomes) + ".";
        }
        if (corpo.rfind("This element is not expected", 0) == 0) {
            xmlNode *pai = o->parent && o->parent->type == XML_ELEMENT_NODE ? o->parent : nullptr;
            const std::string nomePai = pai ? S(pai->name) : std::string();
            auto nomes = esperados(corpo);
            // The same element once more than its parent allows.
            xmlNode *ant = o->prev;
            while (ant && ant->type != XML_ELEMENT_NODE)
                ant = ant->prev;
            if (ant && xmlStrEqual(ant->name, o->name) && chaveDe(ant) == chaveDe(o))
                return quem + ": '" + nomePai + "' não admite mais ocorrências de '" + S(o->name) + "'" +
                       (nomes.empty() ? std::string(".") : "; esperado " + lista(nomes) + ".");
            // With no usable names (for example, only wildcards were expected), nothing specific
            // can be suggested.
            if (nomes.empty())
                return quem + " não é esperado neste ponto de '" + nomePai +
                       "' (fora de ordem ou em excesso).";
            // Something required is missing before it, unless what is expected comes later on.
            const std::vector<std::string> obrig = obrigatoriosEntre(pai, nomes);
            // adiante becomes true when any later element sibling bears one of the expected names.
            // The expected element then exists further on, so this is a matter of order, not of
            // something missing.
            bool adiante = false;
            for (xmlNode *s = o->next; s; s = s->next)
                for (const auto &n : nomes)
                    if (s->type == XML_ELEMENT_NODE && S(s->name) == n)
                        adiante = true;
            // Only when none of the expected names appears later and at least one is required is
            // the fault put on the parent, as a missing element before this one, citing this
            // element's line.
            if (!adiante && !obrig.empty())
                return assunto(pai ? pai : o, {}) + ": falta o elemento " + lista(obrig) + " antes de '" +
                       S(o->name) + "' (linha " + std::to_string(xmlGetLineNo(o)) + ").";
            return quem + " fora de ordem em '" + nomePai + "'; esperado neste ponto " + lista(nomes) + ".";
        }
        // The content-type messages are matched by phrase anywhere in corpo, not by prefix.
        if (corpo.find("Character content other than whitespace is not allowed") != std::string::npos)
            return quem + ": não pode conter texto, só elementos.";
        if (corpo.find("Element content is not allowed") != std::string::npos)
            return quem + ": não pode conter elementos, só texto.";
        if (corpo.find("content type is empty") != std::string::npos)
            return quem + ": deve ser vazio.";
        break;
    }
    default:
        break;
    }
    // Any code or wording not handled above keeps libxml2's text, prefixed with the line of the
    // node.
    return "Linha " + std::to_string(xmlGetLineNo(o)) + ": " + m;
}

} // namespace xmlutil
