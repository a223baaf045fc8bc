#pragma once

#include <QFrame>

class QLabel;

namespace KX {

// The 40-px title strip of the pop-ups, its caption centred.
class CommonTitleBar : public QFrame
{
    Q_OBJECT
public:
    explicit CommonTitleBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setLabelObjectName(const QString &name);
    QLabel *titleLabel() const { return m_titleLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeLabel();

    QLabel *m_titleLabel = nullptr;
};

} // namespace KX
