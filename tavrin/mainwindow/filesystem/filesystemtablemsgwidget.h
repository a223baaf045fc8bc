#pragma once

#include <QFrame>

class QLabel;

namespace KX {

// The centred panel of an empty folder or a failed listing.
class FileSystemTableMsgWidget : public QFrame
{
    Q_OBJECT
public:
    explicit FileSystemTableMsgWidget(QWidget *parent = nullptr);

    void showEmptyFolder();
    void showLoadFailed();
    QString text() const;
    QString iconName() const;

private:
    void setLook(const QString &iconName, const QString &text);

    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
};

} // namespace KX
