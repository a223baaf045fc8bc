#pragma once

#include "pcolumnnode.h"

#include <QAbstractItemModel>

// Item model over a tree of PColumnNode records: the root is the single top-level row. The
// checked flags in the tree mark the picked node.
class PColumnModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        ValueRole = Qt::UserRole + 1,
        CheckedRole = Qt::UserRole + 2,
        CheckedDescendantRole = Qt::UserRole + 3,
        HasChildrenRole = Qt::UserRole + 4,
    };

    explicit PColumnModel(PColumnNode *root = nullptr, QObject *parent = nullptr);
    ~PColumnModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The first checked node in a parents-first walk from the root; invalid without one.
    QModelIndex currentIndex() const;
    // Values of the current node and of all its descendants, parents first.
    QVariantList currentSubtreeValues() const;

    PColumnNode *nodeFromIndex(const QModelIndex &index) const;

private:
    PColumnNode *m_root = nullptr;
};
