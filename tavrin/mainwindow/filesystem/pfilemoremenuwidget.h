#pragma once

#include <QWidget>

class QFrame;
class QPushButton;

// The rename/delete pop-up of a cloud-disk row; hidden after each use and reused.
class PFileMoreMenuWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PFileMoreMenuWidget(QWidget *parent = nullptr);

    // Folders get the delete entry only.
    void setRow(int row, bool hideRename);
    int row() const { return m_row; }
    QPushButton *renameButton() const { return m_renameBtn; }
    QPushButton *deleteButton() const { return m_deleteBtn; }
    QFrame *frame() const { return m_frame; }

signals:
    void sigRename(int row);
    void sigDelRow(int row);

private:
    int m_row = -1;
    QPushButton *m_renameBtn = nullptr;
    QPushButton *m_deleteBtn = nullptr;
    QFrame *m_frame = nullptr;
};
