/*
 * A group box of radio buttons laid out row by row, 'colunas' per row, where each button's id is
 * its item index. itemIndex, setItemIndex and item all speak in those indexes.
 */
#include "pages/GrupoRadio.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

GrupoRadio::GrupoRadio(const QString &titulo, const QStringList &itens, int colunas, QWidget *pai)
    : QGroupBox(titulo, pai), grupo_(new QButtonGroup(this)) {
    auto *g = new QGridLayout(this);
    for (int i = 0; i < itens.size(); ++i) {
        auto *r = new QRadioButton(itens.at(i), this);
        grupo_->addButton(r, i);
        // With colunas 2, item 3 goes to row 1, column 1.
        g->addWidget(r, i / colunas, i % colunas);
    }
    grupo_->setExclusive(true);
    connect(grupo_, &QButtonGroup::idToggled, this, [this](int id, bool marcado) {
        // idToggled fires for the button turned off as well; only the one turned on emits.
        if (marcado)
            emit itemIndexChanged(id);
    });
}

int GrupoRadio::itemIndex() const {
    // -1 when no button is checked.
    return grupo_->checkedId();
}
void GrupoRadio::setItemIndex(int i) {
    // An index with no button is ignored.
    if (auto *b = grupo_->button(i))
        b->setChecked(true);
}
QAbstractButton *GrupoRadio::item(int i) const {
    return grupo_->button(i);
}
