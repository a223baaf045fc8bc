#pragma once

#include <QFrame>
#include <QSize>

class QHBoxLayout;
class QPushButton;

namespace KX {

class MainTabAnimation;

enum MainTabKind { MainTabWide = 0, MainTabCompact = 1 };

// One pill of the courseware tab bar: the courseware's name and, for coursewares that may be
// closed, a close cross.
class MainTabView : public QFrame
{
    Q_OBJECT
public:
    MainTabView(MainTabKind kind, QWidget *parent = nullptr);

    static QSize kindSize(MainTabKind kind);
    MainTabKind kind() const { return m_kind; }

    void setTitle(const QString &title);
    void setClosable(bool closable);
    void setCloseButtonVisible(bool visible);
    void setCurrent(bool current);
    // Whether the owning bar lets the user close tabs; the animation asks it when it ends.
    void setOperable(bool operable) { m_operable = operable; }
    bool isOperable() const { return m_operable; }

    QPushButton *tabButton() const { return m_tabButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    MainTabAnimation *animation() const { return m_animation; }

signals:
    void closed();
    void clicked();
    void hideAnimationFinished();

private:
    MainTabKind m_kind;
    bool m_operable = true;
    QHBoxLayout *m_layout;
    QPushButton *m_tabButton;
    QPushButton *m_closeButton = nullptr;
    MainTabAnimation *m_animation;
};

} // namespace KX
