#pragma once

#include <QWidget>

class QLabel;

namespace KX {

// The window beside a failed row that explains why a conversion fails.
class FileSystemToolTip : public QWidget
{
    Q_OBJECT
public:
    explicit FileSystemToolTip(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

private:
    QLabel *m_msg = nullptr;
};

} // namespace KX
