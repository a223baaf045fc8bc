/*
 * Builds, copies and walks the element tree. Both insert methods set the parent link, and
 * updateProperties and render pass down from parent to child, leaving out a hidden child together
 * with everything below it.
 */
#include "bmbase.h"

#include "lottierenderer.h"

BMBase::BMBase(const BMBase &other)
    : m_type(other.m_type), m_name(other.m_name), m_hidden(other.m_hidden)
{
    m_children.reserve(other.m_children.size());
    // The virtual clone keeps each child's real type, and appendChild points the new child at this
    // copy instead of the source.
    for (const BMBase *child : other.m_children)
        appendChild(child->clone());
}

BMBase::~BMBase()
{
    qDeleteAll(m_children);
}

BMBase *BMBase::clone() const
{
    // A subclass that doesn't override this is copied as a bare BMBase, without its own fields.
    return new BMBase(*this);
}

void BMBase::appendChild(BMBase *child)
{
    child->m_parent = this;
    m_children.append(child);
}

void BMBase::prependChild(BMBase *child)
{
    child->m_parent = this;
    m_children.prepend(child);
}

bool BMBase::active(int frame) const
{
    Q_UNUSED(frame)
    return !m_hidden;
}

void BMBase::updateProperties(qreal frame)
{
    for (BMBase *child : qAsConst(m_children)) {
        if (!child->hidden())
            child->updateProperties(frame);
    }
}

void BMBase::render(LottieRenderer &renderer) const
{
    for (const BMBase *child : m_children) {
        if (!child->hidden())
            child->render(renderer);
    }
}

void BMBase::parseCommon(const QJsonObject &definition)
{
    m_name = definition.value(QLatin1String("nm")).toString();
    m_hidden = definition.value(QLatin1String("hd")).toBool();
}
