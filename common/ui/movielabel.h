#pragma once

#include <QLabel>

namespace KX {

// A label whose animated image plays only while the label is shown.
class MovieLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MovieLabel(QWidget *parent = nullptr);

    void disableAutoStart() { m_autoStart = false; }
    bool isAutoStart() const { return m_autoStart; }
    void start();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_autoStart = true;
};

} // namespace KX
