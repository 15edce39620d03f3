/*
 * Loads a byte buffer into a QTextDocument. Data starting with "{\rtf" goes through a small RTF
 * reader. Anything else is decoded as UTF-8, or byte by byte with deByte1252 if that fails, and
 * set as plain text. The reader makes one pass over the bytes with a stack of group states, copied
 * on '{' and popped on '}'. Control words become format changes, characters, or skipped
 * destinations; text is gathered into runs of one style that descarrega inserts, with \cf indices
 * resolved against the colour table collected in cores_.
 */
#include "app/LeitorRtf.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cctype>
#include <vector>

namespace LeitorRtf {

namespace {

const char16_t cp1252Alto[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes 0x80–0x9F are looked up at b - 0x80 in the 32-entry table (0x85 reads entry 5); every
// other byte becomes the code point of the same value.
QChar deByte1252(unsigned char b) {
    if (b >= 0x80 && b < 0xA0)
        return QChar(cp1252Alto[b - 0x80]);
    return QChar(b);
}

struct EstadoGrupo {
    bool negrito = false, italico = false, sublinhado = false;
    // In half-points: \fs24 becomes 12 pt in descarrega.
    int tamanhoMeioPonto = 0; // 0: default
    // Index into cores_; 0 or an index past the table means no colour.
    int cor = 0;
    bool ignorar = false; // inside a destination that is not text
    int uc = 1;           // fallback characters after \uN
    bool tabelaCores = false;
};

class Leitor {
public:
    Leitor(QTextDocument *doc, const QByteArray &d) : d_(d), cursor_(doc) {}

    void le() {
        // One edit block: the document is laid out once, at the end.
        cursor_.beginEditBlock();
        // Base group. '}' never pops it, so surplus closing braces cannot empty the stack.
        pilha_.push_back({});
        while (i_ < d_.size()) {
            char c = d_[i_];
            if (c == '{') {
                // Reading stops entirely here, but the text gathered so far is still flushed
                // below.
                if (pilha_.size() > 500) // absurd nesting: stop rather than grow without bound
                    break;
                pilha_.push_back(pilha_.back());
                // A nested group inherits formatting and ignorar but not tabelaCores, so ';'
                // inside it does not close a colour entry.
                pilha_.back().tabelaCores = false;
                ++i_;
                continue;
            }
            if (c == '}') {
                if (pilha_.size() > 1)
                    pilha_.pop_back();
                ++i_;
                continue;
            }
            if (c == '\\') {
                controle();
                continue;
            }
            ++i_;
            if (c == '\r' || c == '\n')
                continue;
            // Inside the colour table, only ';' matters: each one closes an entry.
            if (pilha_.back().tabelaCores) {
                if (c == ';')
                    fechaCor();
                continue;
            }
            if (pulos_ > 0) {
                --pulos_;
                continue;
            }
            texto(
                QChar(static_cast<unsigned char>(c) < 0x80 ? c : deByte1252(static_cast<unsigned char>(c))));
        }
        descarrega();
        cursor_.endEditBlock();
    }

private:
    void controle() {
        ++i_; // backslash
        if (i_ >= d_.size())
            return;
        char c = d_[i_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++i_;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                simbolo(QChar(c));
                break;
            case '~':
                simbolo(QChar(0x00A0));
                break;
            case '-':
                break;
            case '_':
                simbolo(QChar(0x2011));
                break;
            case '*':
                pilha_.back().ignorar = true;
                break;
            case '\'': {
                // If the hex is invalid, nothing is emitted; digits already read stay consumed,
                // and the bad character is read next as ordinary input.
                int v = hex(2);
                if (v >= 0)
                    simbolo(deByte1252(static_cast<unsigned char>(v)));
                break;
            }
            // A backslash before a line break counts as a paragraph break.
            case '\r':
            case '\n':
                paragrafo();
                break;
            default:
                break;
            }
            return;
        }
        QByteArray palavra;
        // At most 32 letters; any further letters are then read as ordinary text.
        while (i_ < d_.size() && std::isalpha(static_cast<unsigned char>(d_[i_])) && palavra.size() < 32)
            palavra += d_[i_++];
        bool temNum = false;
        long num = 0;
        bool neg = false;
        if (i_ < d_.size() && d_[i_] == '-') {
            neg = true;
            ++i_;
        }
        int digitos = 0;
        while (i_ < d_.size() && std::isdigit(static_cast<unsigned char>(d_[i_]))) {
            // Only the first ten digits count; any further digits are consumed and ignored.
            if (digitos < 10)
                num = num * 10 + (d_[i_] - '0');
            ++digitos;
            temNum = true;
            ++i_;
        }
        if (neg)
            num = -num;
        // One space after a control word is its delimiter, not text.
        if (i_ < d_.size() && d_[i_] == ' ')
            ++i_;
        palavraControle(palavra, temNum, static_cast<int>(num));
    }

    int hex(int n) {
        int v = 0;
        for (int k = 0; k < n; ++k) {
            if (i_ >= d_.size())
                return -1;
            char c = d_[i_];
            int h = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (h < 0)
                return -1;
            v = v * 16 + h;
            ++i_;
        }
        return v;
    }

    void palavraControle(const QByteArray &w, bool temNum, int n) {
        EstadoGrupo &g = pilha_.back();
        static const char *destinos[] = {
            "fonttbl",   "stylesheet",        "info",     "pict",      "header",     "footer",
            "headerl",   "headerr",           "footerl",  "footerr",   "object",     "filetbl",
            "listtable", "listoverridetable", "rsidtbl",  "generator", "themedata",  "colorschememapping",
            "datastore", "latentstyles",      "xmlnstbl", "mmathPr",   "pgdsctbl",   "revtbl",
            "bkmkstart", "bkmkend",           "field",    "fldinst",   "nonshppict", "shppict",
            "footnote",  "annotation",        "comment",  "title",     "author"};
        if (w == "colortbl") {
            g.tabelaCores = true;
            g.ignorar = true;
            // A new colour table starts empty. Its group is ignored so the entries never show as
            // text.
            cores_.clear();
            return;
        }
        for (const char *dst : destinos)
            if (w == dst) {
                // ignorar is set on the current group, so the rest of it and any group nested in
                // it show nothing.
                g.ignorar = true;
                return;
            }
        if (g.tabelaCores) {
            if (w == "red")
                r_ = n;
            else if (w == "green")
                gr_ = n;
            else if (w == "blue")
                b_ = n;
            // Any control word inside the table marks the entry as defined. Example:
            // "\red255\green0\blue0;" gives QColor(255,0,0), while a bare ";" gives an invalid
            // colour, so \cf of that index sets no foreground.
            corDefinida_ = true;
            return;
        }
        if (w == "par")
            paragrafo();
        else if (w == "line")
            simbolo(QChar(QChar::LineSeparator));
        else if (w == "tab")
            simbolo(QChar('\t'));
        else if (w == "b")
            g.negrito = !temNum || n != 0;
        else if (w == "i")
            g.italico = !temNum || n != 0;
        else if (w == "ul")
            g.sublinhado = !temNum || n != 0;
        else if (w == "ulnone")
            g.sublinhado = false;
        else if (w == "fs")
            g.tamanhoMeioPonto = temNum ? n : 0;
        else if (w == "cf")
            g.cor = n;
        else if (w == "plain") {
            g.negrito = g.italico = g.sublinhado = false;
            g.tamanhoMeioPonto = 0;
            g.cor = 0;
        } else if (w == "uc")
            g.uc = temNum && n >= 0 && n < 10 ? n : 1;
        else if (w == "u") {
            int cp = n < 0 ? n + 65536 : n;
            simbolo(QChar(static_cast<char16_t>(cp & 0xFFFF)));
            // Set after the character is emitted, so the skip count applies only to what follows.
            pulos_ = g.uc;
            return;
        } else if (w == "emdash")
            simbolo(QChar(0x2014));
        else if (w == "endash")
            simbolo(QChar(0x2013));
        else if (w == "bullet")
            simbolo(QChar(0x2022));
        else if (w == "lquote")
            simbolo(QChar(0x2018));
        else if (w == "rquote")
            simbolo(QChar(0x2019));
        else if (w == "ldblquote")
            simbolo(QChar(0x201C));
        else if (w == "rdblquote")
            simbolo(QChar(0x201D));
    }

    void fechaCor() {
        cores_.push_back(corDefinida_ ? QColor(r_, gr_, b_) : QColor());
        r_ = gr_ = b_ = 0;
        corDefinida_ = false;
    }

    void simbolo(QChar c) {
        if (pulos_ > 0) {
            --pulos_;
            return;
        }
        texto(c);
    }

    // Text is gathered in runs of one format and inserted a run at a time: inserting character by
    // character lays the paragraph out again on every insert.
    void texto(QChar c) {
        const EstadoGrupo &g = pilha_.back();
        if (g.ignorar)
            return;
        // Sizes outside 1–399 half-points fall back to the default.
        Estilo e{g.negrito, g.italico, g.sublinhado,
                 g.tamanhoMeioPonto > 0 && g.tamanhoMeioPonto < 400 ? g.tamanhoMeioPonto : 0,
                 g.cor > 0 && g.cor < static_cast<int>(cores_.size()) ? cores_[size_t(g.cor)] : QColor()};
        // A style change flushes the current run before the new character starts the next one.
        if (!corrida_.isEmpty() && !(e == estiloCorrida_))
            descarrega();
        estiloCorrida_ = e;
        corrida_ += c;
    }

    void descarrega() {
        if (corrida_.isEmpty())
            return;
        const Estilo &e = estiloCorrida_;
        QTextCharFormat f;
        f.setFontWeight(e.negrito ? QFont::Bold : QFont::Normal);
        f.setFontItalic(e.italico);
        f.setFontUnderline(e.sublinhado);
        if (e.tamanhoMeioPonto > 0)
            f.setFontPointSize(e.tamanhoMeioPonto / 2.0);
        if (e.cor.isValid())
            f.setForeground(e.cor);
        cursor_.insertText(corrida_, f);
        corrida_.clear();
    }

    void paragrafo() {
        // A \par inside an ignored destination creates no paragraph.
        if (pilha_.back().ignorar)
            return;
        descarrega();
        // Flushing first puts the pending run in the paragraph it belongs to.
        cursor_.insertBlock();
    }

    struct Estilo {
        bool negrito = false, italico = false, sublinhado = false;
        int tamanhoMeioPonto = 0;
        QColor cor;
        bool operator==(const Estilo &) const = default;
    };

    // A reference: the caller's buffer must outlive the Leitor, as it does within carrega.
    const QByteArray &d_;
    qsizetype i_ = 0;
    QTextCursor cursor_;
    std::vector<EstadoGrupo> pilha_;
    std::vector<QColor> cores_;
    int r_ = 0, gr_ = 0, b_ = 0;
    bool corDefinida_ = false;
    int pulos_ = 0;
    QString corrida_;
    Estilo estiloCorrida_;
};

} // namespace

QString deWindows1252(const QByteArray &dados) {
    QString r;
    r.reserve(dados.size());
    // One character per byte, with the same mapping the RTF reader uses.
    for (char c : dados)
        r += deByte1252(static_cast<unsigned char>(c));
    return r;
}

void carrega(QTextDocument *doc, const QByteArray &dados) {
    doc->clear();
    // Exact prefix: leading whitespace or a byte order mark sends the data down the plain text
    // path.
    if (dados.startsWith("{\\rtf")) {
        Leitor l(doc, dados);
        l.le();
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString t = utf8.decode(dados);
    // One invalid UTF-8 sequence anywhere switches the whole text to the byte mapping.
    if (utf8.hasError())
        t = deWindows1252(dados);
    // A leading U+FEFF is dropped so it does not show as the first character.
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    doc->setPlainText(t);
}

} // namespace LeitorRtf
