// Pages 1 and 16: the network configuration, one ETHERNET interface or an ETHERNET and a 3G/GPRS network.
// Mostrar builds `dadosConfiguracao` from the inputs (Configuracao); the lists enable the fields they
// govern when the user changes them.
#pragma once

#include "logic/Configuracao.h"
#include "pages/PaginaOperacao.h"

class QComboBox;
class GrupoRadio;

// What both pages send: the activation code as typed and the document Mostrar built.
class PaginaConfiguracao : public PaginaOperacao {
    Q_OBJECT
public:
    using PaginaOperacao::PaginaOperacao;

protected:
    Entradas::Comando comando() const override;
    QLineEdit *codigo_ = nullptr; // LblEdtCodRede, LblEdtMFECodRede
};

class PaginaConfInterface : public PaginaConfiguracao {
    Q_OBJECT
public:
    PaginaConfInterface(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);

public slots:
    void CbotipoLanChange();
    void cboProxyChange();

protected:
    bool antesDeMostrar() override;
    QStringList analisa() const override;

private:
    Configuracao::EntradasRede entradasRede() const; // the inputs as Mostrar and Analisar read them
    QComboBox *CbotipoInter_, *CbotipoLan_, *cboProxy_;
    QLineEdit *EdtlanIP_, *EdtlanMask_, *EdtlanGW_, *EdtlanDNS1_, *EdtlanDNS2_;
    QLineEdit *Edtproxy_ip_, *Edtproxy_porta_, *Edtproxy_user_, *Edtproxy_senha_;
};

class PaginaConfInterfaceMFE : public PaginaConfiguracao {
    Q_OBJECT
public:
    PaginaConfInterfaceMFE(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);

public slots:
    void CboMFERede1Change();
    void CboMFERede2Change();
    void CboMFEProxy1Change();
    void CboMFEProxy2Change();
    void BitNenhumClick();
    void BitVIVOClick();
    void BitCLAROClick();
    void BitTIMClick();
    void BitOIClick();

protected:
    bool antesDeMostrar() override;
    QStringList analisa() const override;

private:
    // The inputs of one network.
    struct Rede {
        QLineEdit *inter;
        QComboBox *rede, *proxy;
        QLineEdit *ip, *mask, *gw, *dns1, *dns2;
        QLineEdit *proxyIP, *proxyPorta, *proxyUser, *proxySenha;
        Configuracao::Endereco endereco() const;
        Configuracao::Proxy dadosProxy() const;
    };
    Rede criaRede(QGridLayout *grade, int n, const QString &interfaceRede);
    Configuracao::EntradasMFE entradasMFE() const; // the inputs as Mostrar and Analisar read them
    void preencheDiscagem(const Configuracao::Operadora &o);

    Rede rede1_, rede2_;
    QLineEdit *EdtMFEUsuario_, *EdtMFESenha_, *EdtMFEPhone_, *EdtMFEAPN_;
    GrupoRadio *CboPrio_;
};
