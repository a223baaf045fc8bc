#ifndef BMBASE_H
#define BMBASE_H

#include <QJsonObject>
#include <QList>
#include <QString>

class LottieRenderer;

// One element of a parsed animation. Elements form a tree that owns its children; a deep copy
// of the tree is what gets evaluated for one frame and painted.
class BMBase
{
public:
    enum Type {
        Root,
        Layer,
        Group,
        Rect,
        Ellipse,
        Round,
        FreeFormShape,
        Fill,
        GFill,
        Stroke,
        BasicTransform,
        ShapeTransform,
        RepeaterTransform,
        TrimPath,
        Repeater,
        FillEffect
    };

    BMBase() = default;
    virtual ~BMBase();
    BMBase &operator=(const BMBase &) = delete;

    // Deep copy, children included; the copy has no parent.
    virtual BMBase *clone() const;

    Type type() const { return m_type; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool hidden() const { return m_hidden; }

    BMBase *parent() const { return m_parent; }
    void setParent(BMBase *parent) { m_parent = parent; }
    const QList<BMBase *> &children() const { return m_children; }
    // Takes ownership.
    void appendChild(BMBase *child);
    void prependChild(BMBase *child);

    virtual bool active(int frame) const;
    // Evaluates every animated value for the frame (in the element's own time).
    virtual void updateProperties(qreal frame);
    virtual void render(LottieRenderer &renderer) const;

protected:
    explicit BMBase(Type type) : m_type(type) {}
    BMBase(const BMBase &other);
    // Reads the fields every element has: "nm" and "hd".
    void parseCommon(const QJsonObject &definition);

    Type m_type = Root;
    QString m_name;
    bool m_hidden = false;
    BMBase *m_parent = nullptr;
    QList<BMBase *> m_children;
};

#endif // BMBASE_H
