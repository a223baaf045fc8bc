/*
 * Shows a tree of nodes to Qt views, with the root as the sole top-level row. An index carries its
 * node in internalPointer and nodeFromIndex turns it back, so navigation, reading and writing
 * share that one step. A pick is a setData call that flips the node's checked flag and tells the
 * views which colours and marks moved. The lookups of the current node search the tree for the
 * first set flag; setData does not clear other flags, so the caller has to uncheck the old node
 * itself.
 */
#include "pcolumnmodel.h"

#include "puengine.h"
#include "wyxlog.h"

#include <QColor>
#include <QFont>
#include <QSize>

namespace {

// Frees the children before the node, because the list that reaches them dies with it. A null
// node, as in a model without a root, is a no-op.
void deleteTree(PColumnNode *node)
{
    if (!node)
        return;
    for (PColumnNode *child : qAsConst(node->children))
        deleteTree(child);
    delete node;
}

// The node's own flag does not count, so a checked leaf gives false. The search runs down the
// whole subtree until it meets a checked node.
bool hasCheckedDescendant(const PColumnNode *node)
{
    for (const PColumnNode *child : node->children)
        if (child->checked || hasCheckedDescendant(child))
            return true;
    return false;
}

// Looks at a node before its children and at siblings in list order, so if a parent and its child
// are both checked, the parent wins.
const PColumnNode *firstChecked(const PColumnNode *node)
{
    if (!node)
        return nullptr;
    if (node->checked)
        return node;
    for (const PColumnNode *child : node->children)
        if (const PColumnNode *found = firstChecked(child))
            return found;
    return nullptr;
}

void collectValues(const PColumnNode *node, QVariantList *values)
{
    values->append(node->value);
    for (const PColumnNode *child : node->children)
        collectValues(child, values);
}

QColor themeColor(const char *color)
{
    return QColor(PUEngine::getThemeColor(QString::fromLatin1(color)));
}

} // namespace

PColumnModel::PColumnModel(PColumnNode *root, QObject *parent)
    : QAbstractItemModel(parent), m_root(root)
{
}

PColumnModel::~PColumnModel() { deleteTree(m_root); }

PColumnNode *PColumnModel::nodeFromIndex(const QModelIndex &index) const
{
    // The pointer is cast only for indexes this model made; an index of another model, such as a
    // proxy, would carry something else.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<PColumnNode *>(index.internalPointer());
}

QModelIndex PColumnModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows and columns outside the model give an invalid index, never one that points at the
    // root from a wrong place.
    if (!m_root || !hasIndex(row, column, parent))
        return QModelIndex();
    if (PColumnNode *node = nodeFromIndex(parent))
        return createIndex(row, column, node->children.at(row));
    return createIndex(row, column, m_root);
}

QModelIndex PColumnModel::parent(const QModelIndex &index) const
{
    const PColumnNode *node = nodeFromIndex(index);
    if (!node || !node->parent)
        return QModelIndex();
    // Uses the row that appendChild stored in the parent. If children were reordered without
    // updating it, the same node would get two different indexes.
    return createIndex(node->parent->row, 0, node->parent);
}

int PColumnModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_root ? 1 : 0;
    // Follows the Qt convention that only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const PColumnNode *node = nodeFromIndex(parent);
    return node ? node->children.size() : 0;
}

int PColumnModel::columnCount(const QModelIndex &parent) const
{
    if (!nodeFromIndex(parent) && !m_root)
        return 0;
    return 1;
}

QVariant PColumnModel::data(const QModelIndex &index, int role) const
{
    const PColumnNode *node = nodeFromIndex(index);
    switch (role) {
    case Qt::DisplayRole:
        return node ? QVariant(node->text) : QVariant();
    case Qt::FontRole: {
        QFont font;
        font.setPixelSize(14);
        return font;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return themeColor(node && node->checked ? "#555555" : "#00000000");
    case Qt::ForegroundRole:
        if (!node)
            return themeColor("#00000000");
        // A flag on the node or below it lights the text, so the whole path from the root to the
        // pick is coloured, while the background marks the checked node alone.
        return themeColor(node->checked || hasCheckedDescendant(node) ? "#03B5AD" : "#FFFFFF");
    case Qt::SizeHintRole:
        return QSize(50, 30);
    case ValueRole:
        return node ? node->value : QVariant(QString());
    case CheckedRole:
        return uint(node && node->checked ? 1 : 0);
    case CheckedDescendantRole:
        return node && hasCheckedDescendant(node) ? 1 : 0;
    case HasChildrenRole:
        return node && !node->children.isEmpty() ? 1 : 0;
    default:
        // No value for this role: views and delegates then fall back to their defaults.
        return QVariant();
    }
}

bool PColumnModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only EditRole is writable, and its value is taken as the checked flag, not as a new text.
    PColumnNode *node = role == Qt::EditRole ? nodeFromIndex(index) : nullptr;
    if (!node)
        return false;
    const bool checked = value.toBool();
    // An unchanged flag counts as success but sends no signal, which spares the views a repaint.
    if (node->checked == checked)
        return true;
    node->checked = checked;
    emit dataChanged(index, index, {Qt::BackgroundRole, Qt::ForegroundRole, CheckedRole});
    // Every ancestor's colour and mark follow whether a descendant is checked.
    for (QModelIndex up = parent(index); up.isValid(); up = parent(up))
        emit dataChanged(up, up, {Qt::ForegroundRole, CheckedDescendantRole});
    return true;
}

QModelIndex PColumnModel::currentIndex() const
{
    const PColumnNode *node = firstChecked(m_root);
    if (!node)
        return QModelIndex();
    LOG_INFO(QStringLiteral("node->text=%1").arg(node->text));
    return createIndex(node->row, 0, const_cast<PColumnNode *>(node));
}

QVariantList PColumnModel::currentSubtreeValues() const
{
    QVariantList values;
    if (const PColumnNode *node = firstChecked(m_root))
        collectValues(node, &values);
    return values;
}
