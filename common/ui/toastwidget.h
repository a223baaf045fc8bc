#pragma once

#include <QFrame>

class QLabel;
class QTimer;

namespace KX {

// A short notice inside a window that disappears by itself.
class ToastWidget : public QFrame
{
    Q_OBJECT
public:
    // A child of parent, centred in it; its display time runs from here. Not shown yet.
    ToastWidget(QWidget *parent, const QString &text, int msec, bool autoDelete);
    ~ToastWidget() override;

    static void showToast(QWidget *parent, const QString &text, int msec);
    static void showToastAt(QWidget *parent, const QString &text, int y, int msec);

    void setText(const QString &text);
    QString text() const;

private slots:
    void OnDisplayTimer();

private:
    void fixSize();

    QLabel *m_label = nullptr;
    QTimer *m_displayTimer = nullptr;
    int m_displayTime = 0;
    bool m_autoDelete = false;
};

} // namespace KX
