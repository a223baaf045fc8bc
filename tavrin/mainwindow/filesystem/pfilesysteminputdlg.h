#pragma once

#include "fileitem.h"
#include "pucontentdialog.h"

class PCustomInputWidget;

// Asks for the name of a new folder or the new name of an entry. It checks nothing: the
// receiver of sigOK decides, shows errors with setTipText and closes it when done.
class PFileSystemInputDlg : public PUContentDialog
{
    Q_OBJECT
public:
    explicit PFileSystemInputDlg(QWidget *parent = nullptr);

    void setLabelText(const QString &text);
    void setPlaceholderText(const QString &text);
    void setText(const QString &text);
    void setTipText(const QString &text, bool visible);
    // A copy: the listing that owns the entry may be refreshed while the dialog is open.
    void setItem(const KX::FileItem *item);
    const KX::FileItem &item() const { return m_item; }
    PCustomInputWidget *inputWidget() const { return m_input; }

signals:
    void sigOK(QString txt);

private:
    PCustomInputWidget *m_input = nullptr;
    KX::FileItem m_item;
};
