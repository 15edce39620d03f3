// A radio group: a titled choice of items laid out in columns.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

// A titled choice of items laid out in columns; item -1 when none is selected.
class GrupoRadio : public QGroupBox {
    Q_OBJECT
public:
    GrupoRadio(const QString &titulo, const QStringList &itens, int colunas, QWidget *pai = nullptr);
    int itemIndex() const;
    void setItemIndex(int i);
    QAbstractButton *item(int i) const;
signals:
    void itemIndexChanged(int i);

private:
    QButtonGroup *grupo_;
};
