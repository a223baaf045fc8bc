#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One node of the tree that PColumnModel shows. The caller builds the tree; the model owns it
// once handed over.
struct PColumnNode
{
    PColumnNode() = default;
    PColumnNode(const QVariant &nodeValue, const QString &nodeText)
        : value(nodeValue), text(nodeText)
    {
    }
    PColumnNode(const PColumnNode &) = delete;
    PColumnNode &operator=(const PColumnNode &) = delete;

    // Appends child as the last child and returns it.
    PColumnNode *appendChild(PColumnNode *child)
    {
        child->parent = this;
        child->row = children.size();
        children.append(child);
        return child;
    }

    QVariant value;
    QString text;
    PColumnNode *parent = nullptr;
    int row = 0;
    bool checked = false;
    QList<PColumnNode *> children;
};
