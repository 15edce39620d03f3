/*
 * Builds two network configuration pages. Page 1 has one Ethernet interface with a proxy. Page 16
 * has an Ethernet network and a 3G/GPRS network, dial-up data, operator presets and a priority
 * choice. Editable lists choose DHCP or fixed IP and the proxy kind, and the list positions enable
 * or disable the matching fields. Before a preview, antesDeMostrar turns the inputs into
 * configuration data in EstadoConsole, which the shared comando sends with the activation code.
 * analisa checks the same inputs and adds any invalid-character findings.
 */
#include "pages/PaginaConfiguracaoRede.h"

#include "logic/Analise.h"
#include "pages/GrupoRadio.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

namespace {

// The positions matter: 0 is DHCP and 1 is fixed IP. habilitaPelaLista enables the address fields
// only at position 1.
const QStringList ItensRede{QStringLiteral("DHCP"), QStringLiteral("IP FIXO")};
// Positions 0 and 2 leave the proxy fields disabled; only position 1 enables them.
const QStringList ItensProxy{QStringLiteral("NENHUM"), QStringLiteral("COM CONFIGURAÇÃO"),
                             QStringLiteral("TRANSPARENTE")};

// A list the user may also type over; what is typed is never added to the items.
QComboBox *criaLista(QWidget *pai, QGridLayout *grade, const QString &nome, const QString &rotulo,
                     const QStringList &itens, int linha, int coluna) {
    auto *l = new QLabel(rotulo, pai);
    auto *c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // Narrower than its longest item, so the two-network page fits the window.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // This is the width, in characters, that the AdjustToMinimumContentsLengthWithIcon policy
    // sizes the list to.
    c->setMinimumContentsLength(8);
    c->addItems(itens);
    c->setCurrentIndex(0);
    l->setBuddy(c);
    // The label goes at coluna and the list at coluna + 1, so each list takes two grid columns.
    grade->addWidget(l, linha, coluna);
    grade->addWidget(c, linha, coluna + 1);
    return c;
}

// A list's position as the configuration reads it: the item whose text the list shows, -1 when the user
// typed a text that is none of them.
int posicaoLista(const QComboBox *lista) {
    // A non-editable list's current index already names one of its items.
    if (!lista->isEditable())
        return lista->currentIndex();
    // The match is exact and case-sensitive. Example: typing "dhcp" gives -1, while "IP FIXO"
    // gives 1.
    return lista->findText(lista->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

Configuracao::Lista lista(const QComboBox *c) {
    // The shown text is kept alongside the position, including when the position is -1.
    return {posicaoLista(c), c->currentText()};
}

// Positions 0 and 2 disable the fields, 1 enables them; a text typed over the list changes nothing.
void habilitaPelaLista(const QComboBox *lista, std::initializer_list<QWidget *> campos) {
    const int p = posicaoLista(lista);
    if (p < 0 || p > 2)
        return;
    // setEnabled(p == 1) both enables and disables. Switching back to DHCP greys the fields again
    // but does not clear their text.
    for (QWidget *w : campos)
        w->setEnabled(p == 1);
}

// A framed grid, tight enough for the two networks and the dial-up data to fit the window.
QGridLayout *quadro(QWidget *pai, QFrame **f) {
    *f = new QFrame(pai);
    (*f)->setFrameShape(QFrame::StyledPanel);
    // The frame owns the grid, so placing the frame on the page brings its fields along. The
    // caller gets the frame back through f.
    auto *g = new QGridLayout(*f);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(2);
    return g;
}

} // namespace

// ---- page 1 ------------------------------------------------------------------------------------------

PaginaConfInterface::PaginaConfInterface(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai)
    : PaginaConfiguracao(op, estado, pai) {
    QGridLayout *g = entradas();
    CbotipoInter_ = criaLista(this, g, QStringLiteral("CbotipoInter"), QStringLiteral("Interface:"),
                              {QStringLiteral("ETHERNET")}, 0, 0);
    CbotipoLan_ =
        criaLista(this, g, QStringLiteral("CbotipoLan"), QStringLiteral("Tipo de Rede:"), ItensRede, 0, 2);
    EdtlanIP_ = criaEdicao(QStringLiteral("EdtlanIP"), QStringLiteral("IP:"), 15, 1, 0);
    EdtlanMask_ = criaEdicao(QStringLiteral("EdtlanMask"), QStringLiteral("Mascara de Rede:"), 15, 1, 2);
    EdtlanGW_ = criaEdicao(QStringLiteral("EdtlanGW"), QStringLiteral("Gateway:"), 15, 2, 0);
    EdtlanDNS1_ = criaEdicao(QStringLiteral("EdtlanDNS1"), QStringLiteral("DNS Primário:"), 15, 2, 2);
    EdtlanDNS2_ = criaEdicao(QStringLiteral("EdtlanDNS2"), QStringLiteral("DNS Secundário:"), 15, 3, 0);
    cboProxy_ = criaLista(this, g, QStringLiteral("cboProxy"), QStringLiteral("Proxy:"), ItensProxy, 4, 0);
    Edtproxy_ip_ = criaEdicao(QStringLiteral("Edtproxy_ip"), QStringLiteral("IP do Proxy:"), 15, 4, 2);
    Edtproxy_porta_ =
        criaEdicao(QStringLiteral("Edtproxy_porta"), QStringLiteral("Porta do Proxy:"), 5, 5, 0);
    Edtproxy_user_ =
        criaEdicao(QStringLiteral("Edtproxy_user"), QStringLiteral("Usuário do Proxy:"), 64, 5, 2);
    Edtproxy_senha_ =
        criaEdicao(QStringLiteral("Edtproxy_senha"), QStringLiteral("Senha do Proxy:"), 64, 6, 0);
    Edtproxy_senha_->setEchoMode(QLineEdit::Password);
    // The activation-code field is the codigo_ that PaginaConfiguracao::comando reads.
    codigo_ = criaEdicao(QStringLiteral("LblEdtCodRede"), QStringLiteral("Código de Ativação:"), 32, 6, 2);
    // The address and proxy fields start disabled, in line with the lists' first items, DHCP and
    // NENHUM. The change slots are connected only after the lists are filled.
    for (QLineEdit *e : {EdtlanIP_, EdtlanMask_, EdtlanGW_, EdtlanDNS1_, EdtlanDNS2_, Edtproxy_ip_,
                         Edtproxy_porta_, Edtproxy_user_, Edtproxy_senha_})
        e->setEnabled(false);
    // currentTextChanged also fires while the user types over an editable list. Any text that is
    // not an item gives position -1, which leaves the fields as they are.
    connect(CbotipoLan_, &QComboBox::currentTextChanged, this, &PaginaConfInterface::CbotipoLanChange);
    connect(cboProxy_, &QComboBox::currentTextChanged, this, &PaginaConfInterface::cboProxyChange);
}

void PaginaConfInterface::CbotipoLanChange() {
    habilitaPelaLista(CbotipoLan_, {EdtlanIP_, EdtlanMask_, EdtlanGW_, EdtlanDNS1_, EdtlanDNS2_});
}

void PaginaConfInterface::cboProxyChange() {
    habilitaPelaLista(cboProxy_, {Edtproxy_ip_, Edtproxy_porta_, Edtproxy_user_, Edtproxy_senha_});
}

Configuracao::EntradasRede PaginaConfInterface::entradasRede() const {
    // The braces fill Configuracao::EntradasRede by position, so their order must follow that
    // type's members.
    return {
        CbotipoInter_->currentText(),
        lista(CbotipoLan_),
        {EdtlanIP_->text(), EdtlanMask_->text(), EdtlanGW_->text(), EdtlanDNS1_->text(), EdtlanDNS2_->text()},
        lista(cboProxy_),
        {Edtproxy_ip_->text(), Edtproxy_porta_->text(), Edtproxy_user_->text(), Edtproxy_senha_->text()}};
}

bool PaginaConfInterface::antesDeMostrar() {
    // The data is rebuilt on each preview from the fields as they stand at that moment.
    estado_.DadosConfiguracao = Configuracao::dadosRede(entradasRede());
    return true;
}

Entradas::Comando PaginaConfiguracao::comando() const {
    // Shared by both pages. Each constructor sets codigo_, and each page's antesDeMostrar sets
    // DadosConfiguracao, so this sends whatever the last preview stored.
    return Entradas::configuracao(codigo_->text(), estado_.DadosConfiguracao);
}

// ---- page 16 -----------------------------------------------------------------------------------------

PaginaConfInterfaceMFE::Rede PaginaConfInterfaceMFE::criaRede(QGridLayout *g, int n,
                                                              const QString &interfaceRede) {
    // n numbers every object name. For example, n = 2 gives EdtMFEIP2 and CboMFERede2, which keeps
    // the two networks' controls distinct.
    const QString s = QString::number(n);
    Rede r;
    r.inter = criaEdicao(QStringLiteral("EdtMFEInter") + s, QStringLiteral("Interface:"), 0, 0, 0, g);
    r.inter->setText(interfaceRede);
    // The interface name is fixed text, so it is shown read-only.
    r.inter->setReadOnly(true);
    // Each list takes the label column given plus the next one. Lists at columns 2 and 4 therefore
    // fill a six-column grid.
    r.rede = criaLista(this, g, QStringLiteral("CboMFERede") + s, QStringLiteral("Rede:"), ItensRede, 0, 2);
    r.proxy =
        criaLista(this, g, QStringLiteral("CboMFEProxy") + s, QStringLiteral("Proxy:"), ItensProxy, 0, 4);
    r.ip = criaEdicao(QStringLiteral("EdtMFEIP") + s, QStringLiteral("IP:"), 0, 1, 0, g);
    r.mask = criaEdicao(QStringLiteral("EdtMFEMask") + s, QStringLiteral("Mascara:"), 0, 1, 2, g);
    r.gw = criaEdicao(QStringLiteral("EdtMFEGW") + s, QStringLiteral("Gateway:"), 0, 1, 4, g);
    r.dns1 = criaEdicao(QStringLiteral("EdtMFEDNS1") + s, QStringLiteral("DNS1:"), 0, 2, 0, g);
    r.dns2 = criaEdicao(QStringLiteral("EdtMFEDNS2") + s, QStringLiteral("DNS2:"), 0, 2, 2, g);
    r.proxyIP = criaEdicao(QStringLiteral("EdtMFEProxyIP") + s, QStringLiteral("IP do Proxy:"), 0, 2, 4, g);
    r.proxyPorta =
        criaEdicao(QStringLiteral("EdtMFEProxyPorta") + s, QStringLiteral("Porta do Proxy:"), 0, 3, 0, g);
    r.proxyUser =
        criaEdicao(QStringLiteral("EdtMFEProxyUser") + s, QStringLiteral("Usuário do Proxy:"), 0, 3, 2, g);
    r.proxySenha =
        criaEdicao(QStringLiteral("EdtMFEProxySenha") + s, QStringLiteral("Senha do Proxy:"), 0, 3, 4, g);
    r.proxySenha->setEchoMode(QLineEdit::Password);
    return r;
}

PaginaConfInterfaceMFE::PaginaConfInterfaceMFE(const Catalogo::Operacao &op, EstadoConsole &estado,
                                               QWidget *pai)
    : PaginaConfiguracao(op, estado, pai) {
    QGridLayout *g = entradas();
    QFrame *q1, *q2;
    // Each network sits in its own framed grid. Frame q1 spans both page columns in row 0, and q2
    // spans them in row 1.
    rede1_ = criaRede(quadro(this, &q1), 1, QStringLiteral("ETHERNET"));
    g->addWidget(q1, 0, 0, 1, 2);

    QGridLayout *g2 = quadro(this, &q2);
    rede2_ = criaRede(g2, 2, QStringLiteral("3G/GPRS"));
    // The 3G/GPRS network is always DHCP without proxy.
    rede2_.rede->setEnabled(false);
    // Both lists stay on item 0, so entradasMFE and analisa read position 0 for both of network
    // 2's lists.
    rede2_.proxy->setEnabled(false);
    // The dial-up fields sit in rows 4 and 5 of the 3G/GPRS frame, below that network's own rows 0
    // to 3.
    EdtMFEUsuario_ = criaEdicao(QStringLiteral("EdtMFEUsuario"), QStringLiteral("Usuário:"), 0, 4, 0, g2);
    EdtMFESenha_ = criaEdicao(QStringLiteral("EdtMFESenha"), QStringLiteral("Senha:"), 0, 4, 2, g2);
    EdtMFESenha_->setEchoMode(QLineEdit::Password);
    EdtMFEPhone_ = criaEdicao(QStringLiteral("EdtMFEPhone"), QStringLiteral("Phone:"), 0, 4, 4, g2);
    EdtMFEAPN_ = criaEdicao(QStringLiteral("EdtMFEAPN"), QStringLiteral("APN:"), 0, 5, 0, g2);
    g->addWidget(q2, 1, 0, 1, 2);

    CboPrio_ = new GrupoRadio(
        QStringLiteral("Prioridade"),
        {QStringLiteral("1º ETHERNET -  2º 3G/GPRS"), QStringLiteral("1º 3G/GPRS    -  2º ETHERNET ")}, 1,
        this);
    CboPrio_->setObjectName(QStringLiteral("CboPrio"));
    // It starts with Ethernet first. entradasMFE sends this index, 0 or 1.
    CboPrio_->setItemIndex(0);
    CboPrio_->layout()->setContentsMargins(4, 0, 4, 0);
    CboPrio_->layout()->setSpacing(0);
    g->addWidget(CboPrio_, 2, 0);

    auto *operadoras = new QGroupBox(QStringLiteral("Principais Operadoras"), this);
    operadoras->setObjectName(QStringLiteral("PanelOperadoras"));
    auto *lo = new QHBoxLayout(operadoras);
    lo->setContentsMargins(4, 0, 4, 0);
    lo->setSpacing(2);
    // Member-function pointers in button order: button i calls cliques[i], and that handler fills
    // the fields from operadoras().at(i).
    static const std::array<void (PaginaConfInterfaceMFE::*)(), 5> cliques{
        &PaginaConfInterfaceMFE::BitNenhumClick, &PaginaConfInterfaceMFE::BitVIVOClick,
        &PaginaConfInterfaceMFE::BitCLAROClick, &PaginaConfInterfaceMFE::BitTIMClick,
        &PaginaConfInterfaceMFE::BitOIClick};
    const auto &ops = Configuracao::operadoras();
    // The loop stops at the shorter of the preset table and the five handlers, so any presets
    // beyond five get no button.
    for (size_t i = 0; i < ops.size() && i < cliques.size(); ++i) {
        // Legends are read as UTF-8 bytes and object names as Latin-1.
        auto *b = new QPushButton(QString::fromUtf8(ops[i].legenda), operadoras);
        b->setObjectName(QLatin1String(ops[i].botao));
        b->setMinimumWidth(10);
        lo->addWidget(b);
        connect(b, &QPushButton::clicked, this, cliques[i]);
    }
    g->addWidget(operadoras, 2, 1);

    auto *gc = new QGridLayout;
    codigo_ =
        criaEdicao(QStringLiteral("LblEdtMFECodRede"), QStringLiteral("Código de Ativação:"), 0, 0, 0, gc);
    // Unlike on page 1, the code is masked here.
    codigo_->setEchoMode(QLineEdit::Password);
    // Column 2 of the small grid takes the spare width, so the code field does not stretch.
    gc->setColumnStretch(2, 1);
    g->addLayout(gc, 3, 0, 1, 2);

    // As on page 1, a typed text that matches no item leaves the fields unchanged.
    connect(rede1_.rede, &QComboBox::currentTextChanged, this, &PaginaConfInterfaceMFE::CboMFERede1Change);
    connect(rede2_.rede, &QComboBox::currentTextChanged, this, &PaginaConfInterfaceMFE::CboMFERede2Change);
    connect(rede1_.proxy, &QComboBox::currentTextChanged, this, &PaginaConfInterfaceMFE::CboMFEProxy1Change);
    connect(rede2_.proxy, &QComboBox::currentTextChanged, this, &PaginaConfInterfaceMFE::CboMFEProxy2Change);
}

void PaginaConfInterfaceMFE::CboMFERede1Change() {
    habilitaPelaLista(rede1_.rede, {rede1_.ip, rede1_.mask, rede1_.gw, rede1_.dns1, rede1_.dns2});
}

void PaginaConfInterfaceMFE::CboMFERede2Change() {
    habilitaPelaLista(rede2_.rede, {rede2_.ip, rede2_.mask, rede2_.gw, rede2_.dns1, rede2_.dns2});
}

void PaginaConfInterfaceMFE::CboMFEProxy1Change() {
    habilitaPelaLista(rede1_.proxy, {rede1_.proxyIP, rede1_.proxyPorta, rede1_.proxyUser, rede1_.proxySenha});
}

void PaginaConfInterfaceMFE::CboMFEProxy2Change() {
    habilitaPelaLista(rede2_.proxy, {rede2_.proxyIP, rede2_.proxyPorta, rede2_.proxyUser, rede2_.proxySenha});
}

void PaginaConfInterfaceMFE::preencheDiscagem(const Configuracao::Operadora &o) {
    // Overwrites all four dial-up fields with the preset's UTF-8 texts.
    EdtMFEUsuario_->setText(QString::fromUtf8(o.usuario));
    EdtMFESenha_->setText(QString::fromUtf8(o.senha));
    EdtMFEPhone_->setText(QString::fromUtf8(o.phone));
    EdtMFEAPN_->setText(QString::fromUtf8(o.apn));
}

void PaginaConfInterfaceMFE::BitNenhumClick() {
    // The index here matches the position of this handler in cliques, and so the button it was
    // connected to.
    preencheDiscagem(Configuracao::operadoras().at(0));
}
void PaginaConfInterfaceMFE::BitVIVOClick() {
    preencheDiscagem(Configuracao::operadoras().at(1));
}
void PaginaConfInterfaceMFE::BitCLAROClick() {
    preencheDiscagem(Configuracao::operadoras().at(2));
}
void PaginaConfInterfaceMFE::BitTIMClick() {
    preencheDiscagem(Configuracao::operadoras().at(3));
}
void PaginaConfInterfaceMFE::BitOIClick() {
    preencheDiscagem(Configuracao::operadoras().at(4));
}

Configuracao::Endereco PaginaConfInterfaceMFE::Rede::endereco() const {
    // The address fields go in the order IP, mask, gateway, DNS1, DNS2.
    return {ip->text(), mask->text(), gw->text(), dns1->text(), dns2->text()};
}

Configuracao::Proxy PaginaConfInterfaceMFE::Rede::dadosProxy() const {
    return {proxyIP->text(), proxyPorta->text(), proxyUser->text(), proxySenha->text()};
}

Configuracao::EntradasMFE PaginaConfInterfaceMFE::entradasMFE() const {
    Configuracao::EntradasMFE e;
    // Only network 1's list keeps its typed text. Network 2 and both proxy lists send their
    // positions alone.
    e.tipoLan1 = lista(rede1_.rede);
    e.endereco1 = rede1_.endereco();
    e.proxy1 = posicaoLista(rede1_.proxy);
    e.dadosProxy1 = rede1_.dadosProxy();
    e.tipoLan2 = posicaoLista(rede2_.rede);
    e.endereco2 = rede2_.endereco();
    e.proxy2 = posicaoLista(rede2_.proxy);
    e.dadosProxy2 = rede2_.dadosProxy();
    e.usuario = EdtMFEUsuario_->text();
    e.senha = EdtMFESenha_->text();
    e.phone = EdtMFEPhone_->text();
    e.apn = EdtMFEAPN_->text();
    // 0 means Ethernet first; 1 means 3G/GPRS first.
    e.prioridade = CboPrio_->itemIndex();
    return e;
}

bool PaginaConfInterfaceMFE::antesDeMostrar() {
    // As on page 1, the data is rebuilt from the fields at each preview.
    estado_.DadosConfiguracao = Configuracao::dadosMFE(entradasMFE());
    return true;
}

QStringList PaginaConfInterface::analisa() const {
    // The analysis gets the network position with the five address fields. Of the proxy, it gets
    // only the position, IP and port.
    QStringList l = Analise::configurarInterfaceDeRede(
        codigo_->text(),
        {posicaoLista(CbotipoLan_), EdtlanIP_->text(), EdtlanMask_->text(), EdtlanGW_->text(),
         EdtlanDNS1_->text(), EdtlanDNS2_->text()},
        {posicaoLista(cboProxy_), Edtproxy_ip_->text(), Edtproxy_porta_->text()});
    // Appends to l the invalid-character findings for the fields that Configuracao::campos takes
    // from the same inputs the data is built from.
    Analise::caracteresInvalidos(l, Configuracao::campos(entradasRede()));
    return l;
}

QStringList PaginaConfInterfaceMFE::analisa() const {
    // Two lambdas build the same per-network records, so network 2 is checked with its fixed list
    // positions too.
    auto rede = [](const Rede &r) {
        return Analise::Rede{posicaoLista(r.rede), r.ip->text(),   r.mask->text(),
                             r.gw->text(),         r.dns1->text(), r.dns2->text()};
    };
    auto proxy = [](const Rede &r) {
        return Analise::Proxy{posicaoLista(r.proxy), r.proxyIP->text(), r.proxyPorta->text()};
    };
    // The arguments go in this order: network 1, network 2, proxy 1, proxy 2.
    QStringList l = Analise::configurarInterfaceDeRedeMFE(codigo_->text(), rede(rede1_), rede(rede2_),
                                                          proxy(rede1_), proxy(rede2_));
    Analise::caracteresInvalidos(l, Configuracao::campos(entradasMFE()));
    return l;
}
