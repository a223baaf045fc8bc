#pragma once

#include <QFrame>
#include <QHash>
#include <QVector>

class QHBoxLayout;
class QPushButton;
class QTimer;

namespace KX {

class MainTabView;

// The row of courseware tabs along the top of the canvas, with a "+" button after the last
// tab. It fades to 30 % opacity a second after the mouse left it, unless held opaque.
class MainTabbarView : public QFrame
{
    Q_OBJECT
public:
    static constexpr int MaxTabs = 10;
    static constexpr int FadeDelayMs = 1000;
    static constexpr double FadedOpacity = 0.3;

    explicit MainTabbarView(QWidget *canvas = nullptr);

    void insertTab(short id, const QString &title, int flags);
    void closeTab(short id);
    void removeTab(short id);
    void clearTabs();
    void setCurrentTab(short id);
    short currentTabId() const { return m_currentId; }
    void setOperable(bool operable);
    bool isOperable() const { return m_operable; }
    void requestCloseTab(short id);
    void holdOpaque();
    void releaseOpaque();
    bool isHeld() const { return m_held; }

    MainTabView *tab(short id) const { return m_tabs.value(id); }
    int tabCount() const { return m_tabs.size(); }
    QPushButton *addButton() const { return m_addButton; }
    QTimer *fadeTimer() const { return m_fadeTimer; }
    const QVector<short> &closingIds() const { return m_closingIds; }
    // The opacity the bar shows or fades towards (1.0 without an effect).
    double targetOpacity() const;

signals:
    void added();
    void tabClosed(short id);
    void tabClicked(short id);
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateWidth();
    void updateAddButton();
    void fadeTo(double opacity);
    void startFadeTimer();

    short m_currentId = 0;
    bool m_operable = true;
    bool m_held = false;
    double m_targetOpacity = 1.0;
    QHash<short, MainTabView *> m_tabs;
    QVector<short> m_closingIds;
    QHBoxLayout *m_tabLayout;
    QPushButton *m_addButton;
    QTimer *m_fadeTimer;
};

} // namespace KX
